#pragma once
// CALLRMT's client side as the console installs it, for tests that run remote commands: the
// service, the list of connections open to starts, and a main window to post the boxes to.
// Installed for its lifetime; at its end every connection is closed and deleted, and what
// was installed before comes back.
#include "network/gmainWindowMessages.h"
#include "network/gremoteCommandConnections.h"
#include "script/sclRemoteCommands.h"
#include "support/recordingPoster.h"
#include "support/waitUntil.h"

class remoteCommandClientService : public sclRemoteCommands {
public:
    startAnswer startRemoteProgram(uint32_t address, const gstr& program, const gptrArray<gargument>& arguments,
                                   bool mayTalkToUser, sclTask* waiter) override
    {
        return startRemoteCommand(address, program, arguments, mayTalkToUser, waiter);
    }
    void leaveRemoteCall(sclTask& waiter) override { leaveRemoteCommands(waiter); }
    void tasksToldToEnd() override { stopRemoteCommands(); }
    void tasksGoOn() override { allowRemoteCommands(); }
    void startServer() override {}
    void stopServer() override {}
    bool isServerRunning() override { return false; }
};

class installedRemoteCommandClient {
public:
    installedRemoteCommandClient(recordingPoster& poster, gwindowHandle mainView)
    {
        allowRemoteCommands();
        previous = sclRemoteCommands::installed();
        sclRemoteCommands::install(&service);
        poster.addWindow(mainView);
        registerMainWindow(mainView);
    }
    ~installedRemoteCommandClient()
    {
        closeRemoteCommandConnections();
        waitUntil([] {
            deleteFinishedRemoteCommandConnections();
            return listRemoteCommandConnections().empty();
        });
        registerMainWindow(noWindow);
        sclRemoteCommands::install(previous);
        allowRemoteCommands();
    }
    installedRemoteCommandClient(const installedRemoteCommandClient&) = delete;
    installedRemoteCommandClient& operator=(const installedRemoteCommandClient&) = delete;

    remoteCommandClientService service;

private:
    sclRemoteCommands* previous = nullptr;
};
