#pragma once
// The kinds of journal entries, and where an entry goes. A kind picks the letter that starts the
// entry's journal line, its colour in the log window and whether the journal printer gets it.
// The numbers are kept in journal files and travel on the computer link: a kind is turned into a
// number only where those bytes are read or written. Apart from the journal so that the base
// library's sink and the registers can name them.
#include <cstdint>

enum class plogKind : int32_t {
    ordinary = 0,      // N: a register below ALARM; news of a port, a device or a reply
    alarmEntered = 1,  // R: an ALARM register goes to its set state
    alarmLeft = 2,     // G: an ALARM register goes back to its reset state
    acknowledged = 3,  // Y: the operator acknowledged an alarm
    maskChanged = 4,   // N: the operator masked or unmasked an ALARM register
    fault = 5,         // R: a fault the program went on from, a refused station, a port or link lost
    recovered = 6,     // G: a port or a device that failed works again
    station = 7,       // B: the station opened or closed, a computer link connected or lost
    registerError = 8, // R: a register lost its value
    // Kinds that nothing in this console writes yet, known by their colour.
    green = 9,
    blue = 10,
    cyan = 11,
    magenta = 12,
    yellow = 13,
    // A program's thread refused, tasks that outlived the close, a report with no window: the
    // operator sees them in the colour of an alarm that ended.
    programNotice = alarmLeft,
};

constexpr int32_t plogKindCount = 14;

constexpr int32_t plogKindNumber(plogKind kind) { return static_cast<int32_t>(kind); }

// The kind of a number read from another computer or given by a program: a number outside the
// known kinds is an ordinary entry.
constexpr plogKind plogKindOf(int32_t number)
{
    return number >= 0 && number < plogKindCount ? static_cast<plogKind>(number) : plogKind::ordinary;
}

// Whether an entry shows in a log window: here, and on the linked computers that get it.
enum class plogWindow : uint8_t { shown, hidden };
// Whether an entry goes beyond this computer's file and window: to the journal printer (the
// printed kinds) and to the linked computers.
enum class plogReach : uint8_t { local, forwarded };
