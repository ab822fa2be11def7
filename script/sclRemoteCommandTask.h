#pragma once
// The task of a remote request: a program that another computer asked to run with a list of
// text parameters. It talks to the local user; only its replies (RTSSEND, RTSERROR), its
// script error and its end travel back to the asking computer.
//
// The request's two messages are written here for the session's thread (its refusals) and the
// task's (its replies and its end) alike, each whole and flushed under the connection's lock.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "script/sclInteractiveTask.h"

class sclLinkSession;

// What a reply says of its request.
enum class rtsReplyStatus : uint8_t {
    text = 0,           // a reply of the program (RTSSEND)
    malformed = 1,      // the request did not read
    unknownProgram = 2, // no program of that name
    notGranted = 3,     // remote requests are not allowed here
    scriptError = 4,    // a script error ended the program
    errorText = 5,      // an error reply of the program (RTSERROR)
};

// The marks a session of remote requests puts in its stream's version, below every peer's:
// one request on the connection, or several, each of which ends with its done marker.
constexpr int32_t oneRtsRequestMark = 1;
constexpr int32_t severalRtsRequestsMark = 2;

// Code 3, the request's number, the status, the text and 0; throws the stream's fsocketError.
void sendRemoteCommandReply(sclLinkSession& session, rtsReplyStatus status, int32_t number, const gstr& text);
// Code 2 and the number, on a session that serves several requests; nothing on one that serves
// one. Throws the stream's fsocketError.
void sendRtsRequestDone(sclLinkSession& session, int32_t number);

class sclRemoteCommandTask : public sclInteractiveTask {
public:
    sclRemoteCommandTask(sclSource& program, sclLinkSession& session, int32_t commandNumber, std::vector<gstr> parameters);
    // Marks the request done (on a session that takes the marker) and lets the session go.
    ~sclRemoteCommandTask() override;

    // Only the remote-request answers and parameters beyond the common categories.
    int allows(sclCategory category) override;
    sclLinkSession* getLinkSession() override { return &session; }
    // The local report without waiting, and the error's text to the asking computer.
    void reportError(const sclError& error, sclSource& erring) override;
    bool reportWaitsForTheUser() const override { return false; }
    // A reply (status 0), or an error reply (status 5); a broken link loses it.
    int doRtsMessage(const gstr& text, int32_t error) override;
    // Empty outside the parameters.
    gstr getRtsParameter(int32_t index) override;

    sclLinkSession& session;
    const int32_t commandNumber;
    const std::vector<gstr> parameters;

private:
    void reply(rtsReplyStatus status, const gstr& text);
};
