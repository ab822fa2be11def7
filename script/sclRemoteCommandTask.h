#pragma once
// The task of a remote request: a program that another computer asked to run with a list of
// text parameters. It talks to the local user; only its replies (RTSSEND, RTSERROR), its
// script error and its end travel back to the asking computer.
#include <cstdint>
#include <vector>

#include "script/sclInteractiveTask.h"

class sclLinkSession;

class sclRemoteCommandTask : public sclInteractiveTask {
public:
    sclRemoteCommandTask(sclSource& program, sclLinkSession& session, int32_t commandNumber,
                         std::vector<gstr> parameters);
    // Marks the request done (on a session that takes the marker) and lets the session go.
    ~sclRemoteCommandTask() override;

    // Only the remote-request answers and parameters beyond the common categories.
    int allows(int32_t category) override;
    sclLinkSession* getLinkSession() override { return &session; }
    // The local report without waiting, and the error's text to the asking computer.
    void reportError(const sclError& error, sclSource& erring) override;
    // A reply (status 0), or an error reply (status 5); a broken link loses it.
    int doRtsMessage(const gstr& text, int32_t error) override;
    // Empty outside the parameters.
    gstr getRtsParameter(int32_t index) override;

    // Reply statuses of a remote request.
    static constexpr uint8_t replyText = 0;
    static constexpr uint8_t replyScriptError = 4;
    static constexpr uint8_t replyErrorText = 5;

    sclLinkSession& session;
    const int32_t commandNumber;
    const std::vector<gstr> parameters;

private:
    void reply(uint8_t status, const gstr& text);
};
