#pragma once
// The code byte that opens every message on a link between two consoles, once the connection's
// opening is done. One name per number: where both sides use a number, a question and its
// answer or a request and what it starts, the name covers the exchange. The numbers are the
// protocol's; a peer of any version reads them, so none ever changes.
#include <cstdint>

namespace linkCode {
enum value : uint8_t {
    // The remote-request links: what a command run for a peer sends back.
    requestDone = 2,
    requestReply = 3,

    // The viewer's "still here" on an idle link.
    keepAlive = 5,

    // A register's messages, each followed by the register's name.
    registerValue = 6,
    registerAcknowledgement = 7,
    registerError = 8,
    operatorMask = 9,
    automaticMask = 10,
    registerFullState = 11,
    displayName = 35,
    registerHidden = 82,
    analogUnits = 79,
    analogDecimals = 80,
    analogRange = 86,
    analogRangeCleared = 87,

    journalEntry = 12,

    // Boxes, questions and input of a program run for the peer; the peer answers with the same
    // code. Peers of 510 and below know a box only as olderMessage.
    olderMessage = 13,
    yesNoQuestion = 14,
    okCancelQuestion = 15,
    textInput = 16,
    informationMessage = 41, // 41 + the icon kind (0 to 2)
    plainMessage = 42,
    stopMessage = 43,

    // Signing on at the serving console, and what it tells the viewer about it.
    signOn = 19,
    forcedSignOn = 20,
    signOff = 21,
    signOnTakenOver = 17,
    signOnExpired = 18,
    otherSignedOn = 24,
    yourSignOn = 25,
    nobodySignedOn = 26,
    signOnRefused = 27,
    signOnConflict = 28,
    signOnOutranked = 29,
    signOnNotAllowed = 30,
    localSignOnTookOver = 36,
    signOnAccepted = 54,
    signOnChallenge = 55,

    // A screen's controls on the viewer.
    runProgram = 22,
    acknowledgeScreen = 23,

    // A program run for the peer.
    programEnded = 31,
    programFailed = 32,
    programRefused = 33,
    programStopped = 85,
    relayedProgramFailure = 88,
    readCallerVariable = 83,
    setCallerVariable = 84,

    // The serving console closes its station: its boxes are no longer shown.
    stationClosing = 34,
    // The serving console stops its link server; the peer's link ends and it reconnects at once.
    serverStopped = 81,

    // A program's run-time dialog and its updates, both ways.
    dialogDescription = 50,
    dialogUpdate = 51,
};
}

// The byte after a remote-value peer's last watched register: no register kind has it.
constexpr uint8_t watchListEnd = 4;
