#pragma once
// What the script's remote statements need of the computer link: running a program on another
// console (CALLRMT, RUNRMT) and starting, stopping and watching the link server (STARTNET,
// STOPNET, NETUP%). The link installs its service at start-up; until it does, every remote
// start fails, the server is not running and the two server statements do nothing.
#include <cstdint>

#include "base/garray.h"
#include "base/gstr.h"

class gargument;
class sclTask;

class sclRemoteCommands {
public:
    // The answers of startRemoteProgram. notAllowed: this console's station is closing, so no
    // command starts (the computer was reached, nothing was asked of it).
    enum startAnswer : int32_t { started = 0, failed = 1, unknownProgram = 2, notAllowed = 3 };

    virtual ~sclRemoteCommands() = default;
    // Asks the console at address (its bytes in text order) to run the program with the
    // arguments. mayTalkToUser: the program may show messages here. waiter: the task that
    // waits for the end (CALLRMT) through its remote event mailbox; null for RUNRMT.
    virtual startAnswer startRemoteProgram(uint32_t address, const gstr& program, const gptrArray<gargument>& arguments,
                                           bool mayTalkToUser, sclTask* waiter) = 0;
    // The waiting task was told to stop before the program ended: once this returns, the link
    // no longer touches the task nor hands it anything.
    virtual void leaveRemoteCall(sclTask& waiter) { (void)waiter; }
    // The station's tasks are told to end: from now on no command starts, and none that runs
    // asks this console's user anything.
    virtual void tasksToldToEnd() {}
    // The operator kept the tasks running after all: commands may start and ask again.
    virtual void tasksGoOn() {}
    virtual void startServer() = 0;
    virtual void stopServer() = 0;
    virtual bool isServerRunning() = 0;

    // The installed service (null: none); install(null) removes it.
    static sclRemoteCommands* installed();
    static void install(sclRemoteCommands* service);
};
