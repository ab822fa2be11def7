// A remote command between two consoles: this test process is console A, whose script runs a
// command of B's station (a console process serving on an address of its own per test); what
// the command asks of the user appears here, where the test's presenter answers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "network/gmainWindowMessages.h"
#include "platform/textcodec.h"
#include "script/testTask.h"
#include "support/qt/remoteCommandConsoles.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/waitUntil.h"

namespace {

// Handle standing for console A's main window; the fixture hands it to the base pair.
constexpr gwindowHandle mainView = 70;
const char commands[] = "\nPROGRAM DIALOGUE\n"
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
                        "    CODE \"5 LOG \\\"boucle\\\"\"\n"
                        "    CODE \"10 DELAY 0.1\"\n"
                        "    CODE \"20 GOTO 10\"\n"
                        "END\n";

// Only the text question is answered here; message boxes take the answers queued through
// scriptedAnswers.
class presenter : public scriptedAnswers {
public:
    bool askText(const gtextInputRequest&, std::string& value) override
    {
        // value comes in holding the current text of X$, so it has to be kept before the answer
        // overwrites it.
        offered = value;
        value = "nouveau";
        return true;
    }
    std::string offered;
};

class remoteCommandConsoles : public remoteCommandConsolePair {
protected:
    remoteCommandConsoles() : remoteCommandConsolePair(addressOfThisTest(), commands, mainView) {}

    // Keeps the text of message boxes only: a post with another message, or whose payload isn't a
    // gstr (the cast then gives null), is skipped. The text is turned from code page 1252 into
    // UTF-8 to compare with this file's literals.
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

    // Static because the constructor calls it before the base is built. The test is picked by the
    // start of its name, so renaming one can move it to the last address, which any unmatched test
    // gets.
    static std::string addressOfThisTest()
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (test.starts_with("TheCommandsDialogue"))
            return "127.0.72.1";
        if (test.starts_with("AnError"))
            return "127.0.72.2";
        return "127.0.72.3";
    }
};

TEST_F(remoteCommandConsoles, TheCommandsDialogueHappensHereAndItsAnswersGoBack)
{
    presenter user;
    // Used up in order: the first answers the box of PRINT "bonjour", the second CONFIRM, whose
    // text is the preceding PROMPT. "nom" goes to askText with INPUT, hence two questions below
    // and not three.
    user.answer(messageAnswer::ok);
    user.answer(messageAnswer::ok); // CONFIRM asks OK or Cancel
    testProgram program("", "APPELANT");
    testTask task(program);
    EXPECT_EQ(1, callRemote(task, "DIALOGUE")) << b.journalText();
    int32_t flag = 0;
    gstr name;
    // The length counts the type sign: NOM$ is 4 characters.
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
                                "l'ordinateur à l'adresse " +
                                address + "\u00a0:"))
        << boxes[0];
    EXPECT_EQ(0, consoleB->stop()) << consoleB->errorText();
}

TEST_F(remoteCommandConsoles, ClosingBsStationStopsTheCommandAndTheStatementFails)
{
    testProgram program("", "APPELANT");
    testTask task(program);
    ASSERT_TRUE(startCommand(task, "BOUCLE"));
    // -3 marks a wait that hasn't returned yet; the polling below relies on it.
    std::atomic<int32_t> result{-3};
    // The wait for B's events blocks, so it gets its own thread while this one keeps processing
    // events.
    std::thread t([&] { result = task.receiveRemoteEvents(); });
    // B closes once the command runs there: closed before, B refuses it instead.
    EXPECT_TRUE(waitUntil(
        [&] {
            processEventsFor(10);
            return consoleHome::count(b.journalText(), "boucle") > 0;
        },
        30000))
        << b.journalText();
    std::atomic<int> stopped{-1};
    // Stopped from another thread, so that this one can watch the command's result while B is
    // still closing.
    std::thread closing([&] { stopped = consoleB->stop(); });
    EXPECT_TRUE(waitUntil([&] { return result.load() != -3; }, 30000)) << "the close's 85 ends the wait at once";
    t.join();
    closing.join();
    EXPECT_EQ(0, result.load()) << "B's close sent 85: the statement fails";
    EXPECT_EQ(0, stopped.load()) << consoleB->errorText();
}

}
