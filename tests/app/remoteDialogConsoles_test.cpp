// A remote command whose program shows a DIALOG: this test process is console A, whose script
// runs the command of B's station (a console process on 127.0.72.10); the dialog shows here as
// the main window would show it, the operator's edit and button go back to B's program, and
// what the program then does with them comes back to A's calling script.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "network/gmainWindowMessages.h"
#include "network/gremoteDialog.h"
#include "network/gremoteRuntimeDialogs.h"
#include "script/testTask.h"
#include "support/qt/remoteCommandConsoles.h"
#include "support/scriptedDialogs.h"

namespace {

constexpr gwindowHandle mainView = 72;

// The subroutine lets every button through: the button and the edited name go back to A.
const char commands[] = "\nPROGRAM FICHE\n"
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

class remoteDialogConsoles : public remoteCommandConsolePair {
protected:
    remoteDialogConsoles() : remoteCommandConsolePair("127.0.72.10", commands, mainView) {}

    // The main window's part: the dialogs posted to it are shown here.
    int32_t callRemote(testTask& task, const char* command)
    {
        return remoteCommandConsolePair::callRemote(task, command, [&] {
            for (auto& p : poster.take()) {
                if (p.message.message != msgShowRuntimeDialog)
                    continue;
                auto* dialog = reinterpret_cast<gremoteDialog*>(static_cast<intptr_t>(p.message.lParam));
                dialog->layOut(sclDialogMeasure());
                shownResults.push_back(dialog->show(nullptr));
            }
        });
    }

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
