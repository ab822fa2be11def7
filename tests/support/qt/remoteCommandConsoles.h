#pragma once
// Two consoles for tests of remote commands: this test process is console A, with its
// remote-command client installed; console B is a console process serving on the given address,
// with the example station (its pump simulated) and the given programs added to it, and remote
// commands allowed. Each test serves B on an address of its own: parallel runs start their B
// consoles at once, and a command must not reach another test's B.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gregistryKey.h"
#include "network/gremoteCommandConnections.h"
#include "script/gargument.h"
#include "script/sclRemoteCommands.h"
#include "script/testTask.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/qt/uiharness.h"
#include "support/recordingPoster.h"
#include "support/remoteCommandClient.h"
#include "support/tempdir.h"
#include "support/testConsole.h"
#include "support/waitUntil.h"

class remoteCommandConsolePair : public ::testing::Test {
protected:
    // B, a sanitized process on a loaded machine, may take long to serve after its station opened.
    static constexpr int serverBound = 30000;

    remoteCommandConsolePair(std::string address, const char* programs, gwindowHandle mainWindow)
        : address(std::move(address)), programs(programs), mainWindow(mainWindow), b(env.dir(), "b", this->address)
    {
        pump.respond("S?\r", "S=04\r");
        pump.respond("N?\r", "N=95.0\r");
        pump.respond("T?\r", "T=En service\r");
        pump.respond("M?\r", "M=1\r");
        // A calls without a sign-on, as the consoles of other programs do.
        b.settings([] {
            gregistryKey security(gstr("Security"));
            security.writeInt(gstr("AllowRtsRequests"), 1);
            security.writeInt(gstr("AuthenticateAllKinds"), 0);
        });
    }
    void SetUp() override
    {
        station = env.dir().write("pompe.stn", exampleStation(pump.devicePath()) + programs);
        consoleB = std::make_unique<testConsole>(env.dir(), b, std::vector<std::string>{station});
        ASSERT_TRUE(consoleB->started());
        ASSERT_TRUE(b.journalSays("Fichier de station " + station + " ouvert")) << b.journalText() << consoleB->errorText();
        client = std::make_unique<installedRemoteCommandClient>(poster, mainWindow);
    }
    void TearDown() override { client.reset(); }

    // The command started for the task (CALLRMT's part: the statement itself refuses loopback
    // addresses other than 127.0.0.1), retried while B's server is not yet listening; false
    // when it never started.
    bool startCommand(testTask& task, const char* command)
    {
        gptrArray<gargument> arguments;
        return waitUntil(
            [&] {
                return startRemoteCommand(inet_addr(address.c_str()), gstr(command), arguments, true, &task) ==
                       sclRemoteCommands::started;
            },
            serverBound);
    }

    // The command runs for the task, which waits on a thread of its own while this thread, the
    // user interface's, handles events and after each turn calls eachTurn; the wait's result, or
    // -2 when the command never started.
    int32_t callRemote(testTask& task, const char* command, const std::function<void()>& eachTurn = {})
    {
        if (!startCommand(task, command))
            return -2;
        std::atomic<int32_t> result{-3};
        std::atomic<bool> done{false};
        std::thread t([&] {
            result = task.receiveRemoteEvents();
            done = true;
        });
        for (int i = 0; i < 3000 && !done; ++i) {
            processEventsFor(10);
            if (eachTurn)
                eachTurn();
        }
        t.join();
        return result;
    }

    const std::string address;
    const char* const programs;
    const gwindowHandle mainWindow;
    isolatedEnvironment env;
    deviceSimulator pump;
    consoleHome b;
    std::string station;
    std::unique_ptr<testConsole> consoleB;
    recordingPoster poster;
    std::unique_ptr<installedRemoteCommandClient> client;
};
