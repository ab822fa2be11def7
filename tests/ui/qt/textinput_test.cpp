/*
 * Opens the text input box and acts on it through a hook that stands in for the user. One test
 * compares the box's layout for a short and a long prompt; the other runs a small script program
 * as a task, lets it reach its INPUT and ends the tasks from a second thread. The hook runs while
 * the box is open, so what it learns leaves through captured locals, checked once the box has
 * closed.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <atomic>
#include <thread>

#include "platform/messagebox.h"
#include "ui/qt/dialog.h"
#include "script/sclInteractiveTask.h"
#include "script/sclSource.h"
#include "support/qt/modalRun.h"
#include "support/qt/uiharness.h"

namespace {

constexpr uint32_t editField = 1136;

struct shape {
    QString caption;
    QRect prompt;
    QRect edit;
    QSize dialog;
    QString offered;
};

// Asks for a text with the prompt, reads the dialog's shape, types the answer and presses OK.
shape ask(const std::string& prompt, std::string& text, const char* typed)
{
    shape seen;
    hookScope hook([&](gdialog& d) {
        seen.caption = d.qwidget()->windowTitle();
        seen.prompt = d.qwidget()->findChild<QLabel*>(QStringLiteral("prompt"))->geometry();
        seen.edit = d.item(editField)->geometry();
        seen.dialog = d.qwidget()->size();
        // Read before setItemText replaces it: this is the text the caller passed in, "ancien" in
        // the first call.
        seen.offered = QString::fromLatin1(d.itemText(editField).c_str());
        d.setItemText(editField, typed);
        d.runCommand(1);
    });
    gtextInputRequest request;
    request.caption = "SAISIE";
    request.prompt = prompt;
    request.stay = [] { return true; };
    EXPECT_TRUE(askTextInput(request, text));
    return seen;
}

TEST(textInput, GrowsWithItsPromptAndKeepsTheFieldUnderIt)
{
    std::string text = "ancien";
    shape small = ask("Nom ?", text, "nouveau");
    EXPECT_EQ("nouveau", text);
    EXPECT_EQ(QStringLiteral("SAISIE"), small.caption);
    EXPECT_EQ(QStringLiteral("ancien"), small.offered);

    std::string paragraphs;
    // Six paragraphs, with a blank line between them, need at least eleven lines against one for
    // "Nom ?", so both the label and the dialog have to grow.
    for (int i = 0; i < 6; ++i)
        paragraphs += "Un paragraphe assez long pour remplir plus d'une ligne de la boîte de saisie du programme.\n\n";
    std::string other;
    shape tall = ask(paragraphs, other, "x");
    EXPECT_GT(tall.dialog.height(), small.dialog.height());
    EXPECT_GT(tall.prompt.height(), small.prompt.height());
    for (const shape& s : {small, tall}) {
        EXPECT_GE(s.edit.top(), s.prompt.bottom()) << "the field stays under the text";
        EXPECT_EQ(s.prompt.left(), s.edit.left());
        EXPECT_EQ(s.prompt.width(), s.edit.width());
        EXPECT_LE(s.dialog.width(), QGuiApplication::primaryScreen()->geometry().width());
    }
}

class programText : public sclSource {
public:
    explicit programText(const char* text) { code = text; }
    const gstr& getName() const override { return name; }
    sclSource* findLocalProgram(const gstr&) override { return nullptr; }
    int isInternal() const override { return 0; }
    // Expected as the window title: a script's input box is captioned with its program's name.
    gstr name{"DEMANDE"};
};

TEST(textInput, ClosesAsCancelledWhenTheTasksAreEnded)
{
    programText program("10 N$ = \"rien\"\n20 PROMPT \"Votre nom ?\"\n30 INPUT N$, OK%\n40 IF NOT OK% THEN END\n50 GOTO 50");
    sclThreadTask::resetBookkeeping();
    std::atomic<int> ended{-1};
    bool shown = false, closedByItself = false;
    std::thread closer;
    hookScope hook([&](gdialog& d) {
        shown = true;
        EXPECT_EQ(QStringLiteral("DEMANDE"), d.qwidget()->windowTitle());
        // Called from another thread because this one has to go on handling events until the box
        // closes.
        closer = std::thread([&] { ended = sclThreadTask::endTasks(); });
        // The bound only keeps a broken input from hanging the test.
        closedByItself = processEventsUntil([&] { return d.ended(); }, 30000);
        if (!closedByItself)
            d.endDialog(2);
    });
    sclThreadTask::start(new sclInteractiveTask(program, nullptr, 0));
    EXPECT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
    // Not joinable if the hook never ran. The join also comes before `ended` is read, so the
    // result has been stored by then.
    if (closer.joinable())
        closer.join();
    EXPECT_EQ(1, ended);
    EXPECT_TRUE(shown) << "the input was shown";
    EXPECT_TRUE(closedByItself) << "it closed at its next look";
}

}
