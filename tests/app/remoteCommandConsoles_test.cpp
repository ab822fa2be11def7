// A remote command between two consoles: this test process is console A, whose script runs a
// command of B's station (a console process serving on an address of its own per test); what
// the command asks of the user appears here, where the test's presenter answers.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "base/gregistryKey.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteCommandConnections.h"
#include "platform/textcodec.h"
#include "script/gargument.h"
#include "script/sclRemoteCommands.h"
#include "script/testTask.h"
#include "support/deviceSimulator.h"
#include "support/exampleStation.h"
#include "support/qt/uiharness.h"
#include "support/recordingPoster.h"
#include "support/remoteCommandClient.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testConsole.h"
#include "support/waitUntil.h"

namespace {

constexpr gwindowHandle mainView = 70;
// B, a sanitized process on a loaded machine, may take long to serve after its station opened.
constexpr int serverBound = 30000;

const char commands[] =
    "\nPROGRAM DIALOGUE\n"
    "    CODE \"10 PRINT \\\"bonjour\\\"\"\n"
    "    CODE \"20 PROMPT \\\"sur ?\\\"\"\n"
    "    CODE \"30 CONFIRM OUI%\"\n"
    "    CODE \"40 X$ = \\\"vieux\\\"\"\n"
    "    CODE \"50 PROMPT \\\"nom\\\"\"\n"
    "    CODE \"60 INPUT X$\"\n"
    "    CODE \"70 SETPVAR \\\"NOM$\\\", X$\"\n"
    "    CODE \"80 SETPVAR \\\"OUI%\\\", OUI%\"\n"
    "END\n"
    "PROGRAM ERREUR\n"
    "    CODE \"10 N = 1\"\n"
    "    CODE \"20 GOTO 999\"\n"
    "END\n"
    "PROGRAM BOUCLE\n"
    "    CODE \"10 DELAY 0.1\"\n"
    "    CODE \"20 GOTO 10\"\n"
    "END\n";

class presenter : public scriptedAnswers {
public:
    bool askText(const gtextInputRequest&, std::string& value) override
    {
        offered = value;
        value = "nouveau";
        return true;
    }
    std::string offered;
};

class remoteCommandConsoles : public ::testing::Test {
protected:
    remoteCommandConsoles() : address(addressOfThisTest()), b(env.dir(), "b", address)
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

    // CALLRMT's part (the statement itself refuses loopback addresses other than 127.0.0.1):
    // the command started for the task, which waits on a thread of its own while this (the
    // user-interface) thread serves the boxes shown; the wait's result.
    int32_t callRemote(testTask& task, const char* command)
    {
        gptrArray<gargument> arguments;
        // B's server listens a moment after its station opened.
        if (!waitUntil([&] {
                return startRemoteCommand(inet_addr(address.c_str()), gstr(command), arguments, true, &task) ==
                       sclRemoteCommands::started;
            }, serverBound))
            return -2;
        std::atomic<int32_t> result{-3};
        std::atomic<bool> done{false};
        std::thread t([&] {
            result = task.receiveRemoteEvents();
            done = true;
        });
        for (int i = 0; i < 3000 && !done; ++i)
            processEventsFor(10);
        t.join();
        return result;
    }
    std::vector<std::string> boxesPosted()
    {
        std::vector<std::string> out;
        for (auto& p : poster.take()) {
            auto* t = dynamic_cast<gpayload<gstr>*>(p.message.payload.get());
            if (p.message.message == msgShowMessageBox && t)
                out.push_back(cp1252ToUtf8(t->value.c_str()));
        }
        return out;
    }

    // Parallel runs start their B consoles at once: each test serves on its own address, or its
    // commands would reach another test's B.
    static std::string addressOfThisTest()
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (test.starts_with("TheCommandsDialogue"))
            return "127.0.72.1";
        if (test.starts_with("AnError"))
            return "127.0.72.2";
        return "127.0.72.3";
    }

    std::string address;
    isolatedEnvironment env;
    deviceSimulator pump;
    consoleHome b;
    std::string station;
    std::unique_ptr<testConsole> consoleB;
    recordingPoster poster;
    std::unique_ptr<installedRemoteCommandClient> client;
};

TEST_F(remoteCommandConsoles, TheCommandsDialogueHappensHereAndItsAnswersGoBack)
{
    presenter user;
    user.answer(messageAnswer::ok);
    user.answer(messageAnswer::ok);  // CONFIRM asks OK or Cancel
    testProgram program("", "APPELANT");
    testTask task(program);
    EXPECT_EQ(1, callRemote(task, "DIALOGUE")) << b.journalText();
    int32_t flag = 0;
    gstr name;
    ASSERT_NE(nullptr, task.findVariable("NOM$", 4));
    task.findVariable("NOM$", 4)->getString(name);
    EXPECT_STREQ("nouveau", name.c_str());
    ASSERT_NE(nullptr, task.findVariable("OUI%", 4));
    task.findVariable("OUI%", 4)->getBoolean(flag);
    EXPECT_EQ(1, flag);
    EXPECT_EQ("vieux", user.offered);
    const auto asked = user.questions();
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ("bonjour", asked[0].text);
    EXPECT_EQ("sur ?", asked[1].text);
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}

TEST_F(remoteCommandConsoles, AnErrorOnBShowsHereWithItsLineAndTheStatementFails)
{
    testProgram program("", "APPELANT");
    testTask task(program);
    EXPECT_EQ(0, callRemote(task, "ERREUR"));
    const auto boxes = boxesPosted();
    ASSERT_EQ(1u, boxes.size()) << b.journalText();
    EXPECT_EQ(0u, boxes[0].find("Il y a eu l'erreur suivante dans la ligne 2 de la télécommande ERREUR sur "
                                "l'ordinateur à l'addresse " + address + " :"))
        << boxes[0];
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}

TEST_F(remoteCommandConsoles, ClosingBsStationStopsTheCommandAndTheStatementFails)
{
    testProgram program("", "APPELANT");
    testTask task(program);
    gptrArray<gargument> arguments;
    // B's server listens a moment after its station opened.
    ASSERT_TRUE(waitUntil([&] {
        return startRemoteCommand(inet_addr(address.c_str()), gstr("BOUCLE"), arguments, true, &task) ==
               sclRemoteCommands::started;
    }, serverBound));
    std::atomic<int32_t> result{-3};
    std::thread t([&] { result = task.receiveRemoteEvents(); });
    processEventsFor(300);
    std::atomic<int> stopped{-1};
    std::thread closing([&] { stopped = consoleB->stop(); });
    EXPECT_TRUE(waitUntil([&] { return result.load() != -3; }, 30000)) << "the close's 85 ends the wait at once";
    t.join();
    closing.join();
    EXPECT_EQ(0, result.load()) << "B's close sent 85: the statement fails";
    EXPECT_EQ(0, stopped.load()) << consoleB->errorText();
}

}
