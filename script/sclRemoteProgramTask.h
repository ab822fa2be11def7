#pragma once
// The task of a program that another computer called over the link. Its user is the calling
// computer's: messages, questions and text inputs become link requests that wait for the
// answer from there, and PVAR and SETPVAR reach the calling program's variables there. Its
// end, its stop and its script error are told to the caller while the session is connected.
#include <cstdint>

#include "base/glinkCode.h"
#include "script/sclThreadTask.h"

class sclLinkSession;

class sclRemoteProgramTask : public sclThreadTask {
public:
    // callerName: the calling program, null when the call names none (PVAR and SETPVAR are
    // then refused); userInteraction: whether the caller lets the program talk to its user.
    sclRemoteProgramTask(sclSource& program, const gptrArray<gargument>* arguments, sclLinkSession& session, int32_t callNumber,
                         const gstr& callerName, int32_t userInteraction);
    // Tells the caller that the program ended, then lets the session go.
    ~sclRemoteProgramTask() override;

    int allows(sclCategory category) override;
    // The calling program's name when the call gave one.
    gstr getProgramName() override;
    sclLinkSession* getLinkSession() override { return &session; }
    // As a thread task; a stop is also told to the caller.
    int isStopRequested(gtimeout timeout) override;
    // The caller hears that its program was stopped, not that it ended.
    void endsUnrun() override;
    // Sent to the caller (line, program name, error number); nothing is shown here.
    void reportError(const sclError& error, sclSource& erring) override;
    int doPrint(int32_t kind, const gstr& text) override;
    // The caller's answer byte 0 is Yes or OK.
    int doConfirm(int32_t kind, const gstr& text) override;
    int doInput(const gstr& prompt, gstr& text) override;
    // The dialog is shown on the caller (sclDialog::runRemote); a caller older than 511 cannot
    // show one: it is told so in a box and DIALOG ends the program with -2.
    int32_t doDialog(sclDialog& dialog) override;
    // SETPVAR and PVAR on the calling program's variables, through link requests 84 and 83.
    int32_t setParentVariable() override;
    void getParentVariableValue(int32_t kind, sclValue& result, sclArgumentList& arguments, const char* position) override;

    sclLinkSession& session;
    const int32_t callNumber;
    const gstr callerName;
    const int32_t userInteraction;

private:
    // Writes one message (code, call number, then what more writes) under the connection's lock
    // while it is connected; a failed write closes the session.
    template <class writer>
    void tell(linkCode::value code, writer more);
};
