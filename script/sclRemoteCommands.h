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
    // The answers of startRemoteProgram.
    enum startAnswer : int32_t { started = 0, failed = 1, unknownProgram = 2 };

    virtual ~sclRemoteCommands() = default;
    // Asks the console at address (its bytes in text order) to run the program with the
    // arguments. mayTalkToUser: the program may show messages here. waiter: the task that
    // waits for the end (CALLRMT) through its remote event mailbox; null for RUNRMT.
    virtual startAnswer startRemoteProgram(uint32_t address, const gstr& program,
                                           const gptrArray<gargument>& arguments, bool mayTalkToUser,
                                           sclTask* waiter) = 0;
    virtual void startServer() = 0;
    virtual void stopServer() = 0;
    virtual bool isServerRunning() = 0;

    // The installed service (null: none); install(null) removes it.
    static sclRemoteCommands* installed();
    static void install(sclRemoteCommands* service);
};
