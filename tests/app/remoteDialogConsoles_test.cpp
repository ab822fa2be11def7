// A remote command whose program shows a DIALOG: this test process is console A, whose script
// runs the command of B's station (a console process on 127.0.72.10); the dialog shows here as
// the main window would show it, the operator's edit and button go back to B's program, and
// what the program then does with them comes back to A's calling script.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/gregistryKey.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteCommandConnections.h"
#include "network/gremoteDialog.h"
#include "network/gremoteRuntimeDialogs.h"
#include "script/gargument.h"
#include "script/sclRemoteCommands.h"
#include "script/testTask.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/qt/uiharness.h"
#include "support/recordingPoster.h"
#include "support/remoteCommandClient.h"
#include "support/scriptedDialogs.h"
#include "support/tempdir.h"
#include "support/testConsole.h"
#include "support/waitUntil.h"

namespace {

constexpr gwindowHandle mainView = 72;
const char bAddress[] = "127.0.72.10";

// The subroutine lets every button through: the button and the edited name go back to A.
const char commands[] =
    "\nPROGRAM FICHE\n"
    "    CODE \"10 S$ = \\\"abc\\\" : V = 2\"\n"
    "    CODE \"20 DLGTITLE \\\"Fiche\\\"\"\n"
    "    CODE \"30 STREDIT \\\"Nom\\\", S$\"\n"
    "    CODE \"40 LIST \\\"Liste\\\", V, \\\"a\\\", \\\"b\\\", \\\"c\\\"\"\n"
    "    CODE \"50 BUTTON \\\"Un\\\"\"\n"
    "    CODE \"60 BUTTON \\\"Deux\\\"\"\n"
    "    CODE \"70 DIALOG B, 200\"\n"
    "    CODE \"80 SETPVAR \\\"NOM$\\\", S$\"\n"
    "    CODE \"90 SETPVAR \\\"CHOIX\\\", B\"\n"
    "    CODE \"100 END\"\n"
    "    CODE \"200 RETURN\"\n"
    "END\n";

class remoteDialogConsoles : public ::testing::Test {
protected:
    remoteDialogConsoles() : b(env.dir(), "b", bAddress)
    {
        pump.respond("S?\r", "ST=04\r");
        pump.respond("N?\r", "N=95.0\r");
        pump.respond("T?\r", "T=En service\r");
        pump.respond("M?\r", "M=1\r");
        b.settings([] { gregistryKey(gstr("Security")).writeInt(gstr("AllowRtsRequests"), 1); });
    }
    void SetUp() override
    {
        station = env.dir().write("pompe.stn", exampleStation(pump.devicePath()) + commands);
        consoleB = std::make_unique<testConsole>(env.dir(), b, std::vector<std::string>{station});
        ASSERT_TRUE(consoleB->started());
        ASSERT_TRUE(b.journalSays("Fichier de station " + station + " ouvert")) << b.journalText() << consoleB->errorText();
        client = std::make_unique<installedRemoteCommandClient>(poster, mainView);
    }
    void TearDown() override { client.reset(); }

    // The command runs for the task on a thread of its own; this thread is the user
    // interface's: it shows the dialogs posted to the main window as the main window does.
    int32_t callRemote(testTask& task, const char* command)
    {
        gptrArray<gargument> arguments;
        if (!waitUntil([&] {
                return startRemoteCommand(inet_addr(bAddress), gstr(command), arguments, true, &task) ==
                       sclRemoteCommands::started;
            }, 30000))
            return -2;
        std::atomic<int32_t> result{-3};
        std::atomic<bool> done{false};
        std::thread t([&] {
            result = task.receiveRemoteEvents();
            done = true;
        });
        for (int i = 0; i < 3000 && !done; ++i) {
            processEventsFor(10);
            for (auto& p : poster.take()) {
                if (p.message.message != msgShowRuntimeDialog)
                    continue;
                auto* dialog = reinterpret_cast<gremoteDialog*>(static_cast<intptr_t>(p.message.lParam));
                dialog->layOut(sclDialogMeasure());
                shownResults.push_back(dialog->show(nullptr));
            }
        }
        t.join();
        return result;
    }

    isolatedEnvironment env;
    deviceSimulator pump;
    consoleHome b;
    std::string station;
    std::unique_ptr<testConsole> consoleB;
    recordingPoster poster;
    std::unique_ptr<installedRemoteCommandClient> client;
    std::vector<int32_t> shownResults;
};

}

TEST_F(remoteDialogConsoles, ADialogOfBsProgramShowsHereAndTheButtonReachesIt)
{
    scriptedDialogs user;
    user.then([](scriptedDialogs& u) {
        u.type(0, "Marie");
        u.press(2);
    });
    testProgram program("", "APPELANT");
    testTask task(program);
    EXPECT_EQ(1, callRemote(task, "FICHE")) << b.journalText() << consoleB->errorText();

    ASSERT_EQ(1u, user.opened.size());
    EXPECT_EQ("Fiche", user.opened[0].title) << "a command's station has no name";
    EXPECT_EQ("abc", user.opened[0].find(0)->value);
    EXPECT_EQ(2, user.opened[0].find(256)->state) << "the list's line 2: its data 1, plus 1";
    EXPECT_EQ((std::vector<int32_t>{-1}), shownResults) << "B's program closed it";
    EXPECT_EQ(1, user.closes);

    gstr name;
    ASSERT_NE(nullptr, task.findVariable("NOM$", 4));
    task.findVariable("NOM$", 4)->getString(name);
    EXPECT_STREQ("Marie", name.c_str());
    double button = 0;
    ASSERT_NE(nullptr, task.findVariable("CHOIX", 5));
    task.findVariable("CHOIX", 5)->getNumber(button);
    EXPECT_EQ(2, button);
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}
