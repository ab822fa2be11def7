// The script dialog: its layout in dialog units (X = 7, Y = 13, scroll bar 17, characters 6
// pixels wide), the values it hands the window and takes back, the subroutine that a button
// runs on the task's thread, and a task told to end while its dialog is open.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "script/dialogTask.h"
#include "support/scriptedAnswers.h"
#include "support/scriptedDialogs.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// A control id is the item's number times 256 plus a part within the item: 256 is item 1, and 768
// + 2 is the second button of a radio group that is item 3. Dialog buttons have 0xFF as the high
// byte and their own id as the low one, so OK, button 1, is 0xFF01 and the cancel button, 0, is
// 0xFF00.
constexpr int32_t okButton = 0xFF01;
constexpr int32_t cancelButton = 0xFF00;

// Runs the program with the scripted user; answers the task's run.
struct dialogRun {
    explicit dialogRun(const char* text) : program(text), task(program) {}
    int run() { return task.run(); }
    // Declared before the task, which is built from it: members are initialized in the order of
    // their declaration, and the task is destroyed first.
    testProgram program;
    dialogTask task;
};

// The one form the program shows, the user cancelling it; an empty form when none or several.
gdialogForm cancelledForm(const char* program)
{
    // Nothing hands the user to the run; it is enough that it exists before the program starts and
    // until it ends.
    scriptedDialogs user;
    user.cancelWhenDone = true;
    dialogRun run(program);
    run.run();
    // An ASSERT cannot stand in a function that returns a value, so the count is only reported
    // here and the next line copes with a wrong one.
    EXPECT_EQ(1u, user.opened.size()) << program;
    return user.opened.size() == 1 ? user.opened[0] : gdialogForm{};
}

// A horizontal unit is a quarter of X and a vertical one an eighth of Y, with the fraction
// dropped: 110 units are 110 * 7 / 4 = 192, 50 units are 87, and 6 units down are 6 * 13 / 8 = 9.
// The rectangles start at the margins, 12 from the left and 11 from the top.
TEST(sclDialog, ItemsAndClientFollowTheLayoutRules)
{
    struct {
        const char* name;
        const char* program;
        int32_t controlId; // the control whose rectangle is checked (client pixels)
        grect control;
        // The width is the content plus 87 for the buttons and 50 for margins and gap. The height
        // is 22 plus the taller of the items and the button column, which takes 22 + 4 + 22 = 48:
        // a single edit gives 70, a list of 20 rows 22 + 264 = 286.
        gsize client;
    } cases[] = {
        // Label 4 * 6 + 5 units = 32; the number edit 15 X + 8 = 113; content width 110 units
        // = 192; OK and Annuler are 50 units = 87 wide; 22 high, 4 apart.
        {"left label", "N = 1\nNUMEDIT \"Nom:\", N\nDIALOG", 0, {12 + 32, 11, 12 + 192, 11 + 22}, {50 + 192 + 87, 22 + 48}},
        {"left label with width", "N = 1\nNUMEDIT \"Nom:\", N, 12\nDIALOG", 0, {12 + 32, 11, 12 + 32 + 92, 11 + 22}, {329, 70}},
        // Above: the label is 11 units = 17 high and the edit spans the content width, the
        // given width not kept.
        {"label above", "N = 1\nNUMEDIT \"Nom:\" + CHR$(13), N, 12\nDIALOG", 0, {12, 11 + 17, 12 + 192, 11 + 39}, {329, 22 + 48}},
        {"units after a left label",
         "N = 1\nNUMEDIT \"Nom:\", N, \"kg\"\nDIALOG",
         0,
         {12 + 32, 11, 12 + 192 - 20, 11 + 22},
         {329, 70}},
        // 25 lines without rows: 20 rows of 13 + 4.
        {"list of 25 lines",
         "V = 0\nLIST \"\", V\nFOR I = 1 TO 25\nLITEM STR$(I)\nNEXT\nDIALOG",
         0,
         {12, 11, 12 + 192, 11 + 264},
         {329, 22 + 264}},
        {"list of 25 lines, 5 rows",
         "V = 0\nLIST \"\", V, 5\nFOR I = 1 TO 25\nLITEM STR$(I)\nNEXT\nDIALOG",
         0,
         {12, 11, 12 + 192, 11 + 69},
         {329, 22 + 69}},
        // A list with a width keeps its own: 30 X + 17 + 8.
        {"list with a width", "V = 0\nLISTW \"\", V, 30, \"a\"\nDIALOG", 0, {12, 11, 12 + 235, 11 + 17}, {50 + 235 + 87, 70}},
        // The second item starts 6 units (9) below the first.
        {"check box below a text",
         "C% = TRUE%\nDLGTEXT \"Texte\"\nCHKBOX C%, \"Oui\"\nDIALOG",
         256,
         {12, 11 + 13 + 9, 12 + 192, 11 + 13 + 9 + 16},
         {329, 70}},
        {"radio group of three",
         "R = 1\nRDGRP R, \"a\", \"b\", \"c\"\nDIALOG",
         3,
         {12 + 11, 11 + 2 * 17, 12 + 11 + 192, 11 + 2 * 17 + 14},
         {329, 22 + 48}},
    };
    for (const auto& c : cases) {
        gdialogForm form = cancelledForm(c.program);
        const gdialogControl* control = form.find(c.controlId);
        ASSERT_NE(nullptr, control) << c.name;
        EXPECT_EQ(c.control, control->rect) << c.name;
        EXPECT_EQ(c.client, form.client) << c.name;
    }
}

TEST(sclDialog, WithoutButtonsItGetsOkAndCancel)
{
    gdialogForm form = cancelledForm("DLGTITLE \"Réglages\"\nDLGLINE\nDIALOG");
    EXPECT_EQ("Réglages", form.title);
    const gdialogControl* ok = form.find(okButton);
    const gdialogControl* cancel = form.find(cancelButton);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ("OK", ok->text);
    EXPECT_EQ(gdialogRole::button, ok->role);
    EXPECT_EQ("Annuler", cancel->text);
    EXPECT_EQ(gdialogRole::cancelButton, cancel->role);
    // OK first, Annuler below it, at the right of the items.
    EXPECT_EQ((grect{22 * 7 / 4 + 192, 11, 38 + 192 + 87, 33}), ok->rect);
    // OK ends at 33, so Annuler starts at 37.
    EXPECT_EQ(ok->rect.bottom + 4, cancel->rect.top);
}

// The underscore follows the letter it marks, so "O_K" puts the ampersand before the O. An
// ampersand in the program's own text is doubled, or the window would take it for a mnemonic mark.
// CANCELBTN without a text gets the default one.
TEST(sclDialog, ButtonsKeepTheirOrderAndMnemonics)
{
    gdialogForm form = cancelledForm("BUTTON \"O_K\"\nBUTTON0 \"A & B\"\nCANCELBTN\nDIALOG B");
    ASSERT_TRUE(form.find(okButton) && form.find(okButton + 1) && form.find(cancelButton));
    EXPECT_EQ("&OK", form.find(okButton)->text);
    EXPECT_EQ("A && B", form.find(okButton + 1)->text);
    EXPECT_EQ(gdialogRole::uncheckedButton, form.find(okButton + 1)->role);
    EXPECT_EQ("Annuler", form.find(cancelButton)->text);
}

TEST(sclDialog, ValuesGoToTheControlsAndComeBackOnAButton)
{
    scriptedDialogs user;
    // The step runs while the window shows: it first checks what the variables put into the
    // controls, then changes each control and leaves by the second button. A menu's state is its
    // line number counted from 1, so 2 is "y"; a radio group has one state for each button, and
    // both are set here by hand.
    user.then([](scriptedDialogs& u) {
        EXPECT_EQ("5", u.control(0).value);
        EXPECT_EQ("abc", u.control(256).value);
        EXPECT_EQ(1, u.control(512).state);
        EXPECT_EQ(0, u.control(768 + 1).state);
        EXPECT_EQ(1, u.control(768 + 2).state);
        EXPECT_EQ(2, u.control(1024).state);
        u.type(0, "75");
        u.type(256, "xyz");
        u.control(512).state = 0;
        u.control(768 + 1).state = 1;
        u.control(768 + 2).state = 0;
        u.control(1024).state = 3;
        u.press(2);
    });
    dialogRun run(
        "N = 5\nS$ = \"abc\"\nC% = TRUE%\nR = 2\nM = 2\n"
        "NUMEDIT \"N\", N\nSTREDIT \"S\", S$\nCHKBOX C%, \"c\"\nRDGRP R, \"a\", \"b\"\nMENU \"M\", M, \"x\", \"y\", \"z\"\n"
        "BUTTON \"Un\"\nBUTTON \"Deux\"\nDIALOG B\nDONE% = TRUE%");
    EXPECT_EQ(1, run.run());
    EXPECT_EQ(75, run.task.number("N"));
    EXPECT_EQ("xyz", run.task.text("S$"));
    EXPECT_EQ(0, run.task.number("C%"));
    EXPECT_EQ(1, run.task.number("R"));
    EXPECT_EQ(3, run.task.number("M"));
    // The variable after DIALOG receives the number of the button pressed.
    EXPECT_EQ(2, run.task.number("B"));
    EXPECT_EQ(1, run.task.number("DONE%"));
    // After an accepted button the dialog closes the window itself; a cancel, as in the next test,
    // needs no such call.
    EXPECT_EQ(1, user.closes);
}

// N goes from 5 to the typed 7, and the subroutine makes it 8. Setting B to 0 refuses the button,
// so the window stays and is updated. The cancel then brings back the values from before the
// dialog, 5 and "abc", dropping the typed change and the subroutine's.
TEST(sclDialog, ASubroutineKeepsTheDialogOpenAndACancelRestoresTheVariables)
{
    scriptedDialogs user;
    user.then([](scriptedDialogs& u) {
        u.type(0, "7");
        u.press(1);
    });
    user.then([](scriptedDialogs& u) {
        // The subroutine refused the button and moved the focus; the window shows what the
        // variables hold now.
        EXPECT_EQ("8", u.control(0).value);
        EXPECT_EQ("changé", u.control(256).value);
        // DLGERROR names S$, the variable of item 1, so the focus goes to control 256.
        EXPECT_EQ(256, u.shown.focusId);
        u.cancel();
    });
    dialogRun run("10 N = 5\n20 S$ = \"abc\"\n30 NUMEDIT \"N\", N\n40 STREDIT \"S\", S$\n50 DIALOG B, 100\n60 END\n"
                  "100 N = N + 1 : S$ = \"changé\"\n110 B = 0\n120 DLGERROR S$\n130 RETURN");
    EXPECT_EQ(1, run.run());
    EXPECT_EQ(-1, run.task.error());
    // The refused button refreshes the open window once instead of opening a second one.
    ASSERT_EQ(1u, user.updates.size());
    EXPECT_EQ(5, run.task.number("N"));
    EXPECT_EQ("abc", run.task.text("S$"));
    EXPECT_EQ(0, run.task.number("B"));
    EXPECT_EQ(0, user.closes); // the window closed itself
}

TEST(sclDialog, ANumberEditThatHoldsNoNumberKeepsTheDialogOpen)
{
    scriptedAnswers boxes;
    // One answer for the one message box expected: "douze" raises it, while the later "12" must
    // pass without a box.
    boxes.answer(messageAnswer::ok);
    scriptedDialogs user;
    user.then([](scriptedDialogs& u) {
        u.type(0, "douze");
        u.press(1);
    });
    user.then([](scriptedDialogs& u) {
        // The focus is on the edit at fault, and the dialog is still open for a second try.
        EXPECT_EQ(0, u.shown.focusId);
        u.type(0, "12");
        u.press(1);
    });
    dialogRun run("N = 5\nNUMEDIT \"N\", N\nDIALOG B");
    EXPECT_EQ(1, run.run());
    ASSERT_EQ(1u, boxes.questions().size());
    EXPECT_EQ("Veuillez entrer un nombre.", boxes.questions()[0].text);
    EXPECT_EQ(12, run.task.number("N"));
    EXPECT_EQ(1, run.task.number("B"));
}

// M is 4 but the menu has three lines. The value is checked before the window opens, so no form
// reaches the user and the program stops as on any other error.
TEST(sclDialog, AValueThatDoesNotSuitStopsTheDialogBeforeItShows)
{
    testJournal journal;
    scriptedDialogs user;
    dialogRun run("M = 4\nMENU \"M\", M, \"a\", \"b\", \"c\"\nDIALOG B\nDONE% = TRUE%");
    EXPECT_EQ(0, run.run());
    EXPECT_EQ(sclError::illegalValue, run.task.error());
    // "M = 4" and its line break take the offsets 0 to 5, so the second line starts at 6.
    EXPECT_EQ(6, run.task.errorOffset()); // the MENU statement
    EXPECT_TRUE(user.opened.empty());
    ASSERT_EQ(1u, run.task.results.size());
    EXPECT_EQ(-2, run.task.results[0]);
    EXPECT_EQ(0, run.task.number("DONE%"));
    EXPECT_EQ((std::vector<std::string>{"R Le programme SCL \u00ab\u00a0TEST\u00a0\u00bb s'est arr\u00eat\u00e9 sur une erreur "
                                        "\u00e0 la ligne 2\u00a0: Illegal value"}),
              journal.messages())
        << "journaled as any script error";
}

TEST(sclDialog, AForceToEndTheTaskClosesTheOpenDialog)
{
    scriptedDialogs user; // the user does nothing
    gevent force(true, false);
    dialogRun run("N = 5\nNUMEDIT \"N\", N\nDIALOG B\nDONE% = TRUE%");
    run.task.stop = &force;
    std::thread ender([&] {
        // The force must come while the window is open. Set any earlier, it could end the task
        // before the dialog shows, and the closing would go untested.
        waitUntil([&] { return user.shownCount.load() > 0; });
        force.set();
    });
    int ran = run.run();
    // The thread is joined before the first check that can leave the test: destroying a thread
    // that is still joinable ends the whole process.
    ender.join();
    // Closed by the force: nobody answers the dialog.
    EXPECT_EQ(1, user.closes);
    ASSERT_EQ(1u, run.task.results.size());
    EXPECT_EQ(-1, run.task.results[0]);
    // An end by force is no error: the run answers 1, although the statement after DIALOG never
    // ran.
    EXPECT_EQ(1, ran);
    EXPECT_EQ(0, run.task.number("DONE%"));
}

// The dialog's results are 1 to continue after a button, 0 for a cancel, -1 for a program that
// ends and -2 for an error; the run itself answers 0 only for the error. A cancel gives 0 in both
// of its rows, and the variable after DIALOG decides whether the program goes on. B already holds
// 1 when the subroutine ends or fails, as it is set before the subroutine runs.
TEST(sclDialog, DialogResultsMapToTheProgramsStates)
{
    struct {
        const char* name;
        const char* program;
        bool cancel; // else button 1 is pressed
        int ran;
        int32_t result;
        double done; // DONE% after the DIALOG line
        double button;
    } cases[] = {
        {"a button continues", "10 N = 1\n20 NUMEDIT \"N\", N\n30 DIALOG B\n40 DONE% = TRUE%", false, 1, 1, 1, 1},
        {"END in the subroutine ends the program", "10 DIALOG B, 100\n20 DONE% = TRUE%\n30 END\n100 END", false, 1, -1, 0, 1},
        {"an error in the subroutine stops it", "10 DIALOG B, 100\n20 DONE% = TRUE%\n30 END\n100 X = 1 / 0\n110 RETURN", false, 0,
         -2, 0, 1},
        {"cancel without a variable ends the program", "10 DIALOG\n20 DONE% = TRUE%", true, 1, 0, 0, 0},
        {"cancel with a variable continues with 0", "10 B = 3\n20 DIALOG B\n30 DONE% = TRUE%", true, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        scriptedDialogs user;
        // The step runs later, inside run(), so it captures a copy of its own.
        bool cancel = c.cancel;
        user.then([cancel](scriptedDialogs& u) {
            if (cancel)
                u.cancel();
            else
                u.press(1);
        });
        dialogRun run(c.program);
        EXPECT_EQ(c.ran, run.run()) << c.name;
        ASSERT_EQ(1u, run.task.results.size()) << c.name;
        EXPECT_EQ(c.result, run.task.results[0]) << c.name;
        EXPECT_EQ(c.done, run.task.number("DONE%")) << c.name;
        EXPECT_EQ(c.button, run.task.number("B")) << c.name;
    }
}

// No scripted user exists here, so there is nobody to show the form to. The result is that of a
// cancel with a variable: B goes from 3 to 0 and the next line runs.
TEST(sclDialog, WithoutAPresenterNothingShowsAndTheDialogCountsAsCancelled)
{
    dialogRun run("10 B = 3\n20 DIALOG B\n30 DONE% = TRUE%");
    EXPECT_EQ(1, run.run());
    ASSERT_EQ(1u, run.task.results.size());
    EXPECT_EQ(0, run.task.results[0]);
    EXPECT_EQ(1, run.task.number("DONE%"));
    EXPECT_EQ(0, run.task.number("B"));
}

}

namespace {

// The called program edits its own N, and SETPVAR hands the 9 to the caller's R. The dialog's
// result lands in the one task that runs both programs.
TEST(sclDialog, ACalledProgramShowsItsDialogThroughItsCaller)
{
    scriptedDialogs user;
    user.then([](scriptedDialogs& u) {
        u.type(0, "9");
        u.press(1);
    });
    testProgram called("N = 5\nNUMEDIT \"N\", N\nDIALOG B\nSETPVAR \"R\", N", "SOUS");
    testProgram caller("R = 0\nCALL \"SOUS\"");
    // The library holds a plain pointer, so the called program has to outlive the caller's run.
    caller.library.push_back(&called);
    dialogTask task(caller);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(1u, task.results.size());
    EXPECT_EQ(9, task.number("R"));
}

}

namespace {

// 2.5 shows as 3, and pressing the button stores that 3 in N although nothing was typed: the value
// comes back from the control, not from the old variable.
TEST(sclDialog, AnIntegerEditShowsRoundedValuesAndLimitsItsArrows)
{
    scriptedDialogs user;
    user.then([](scriptedDialogs& u) {
        EXPECT_EQ("3", u.control(0).value);
        EXPECT_EQ(gdialogRole::integerField, u.control(0).role);
        EXPECT_EQ(0, u.control(4).low);
        // The arrows, part 4 of item 0, stop at 32767 although the program allows 100000.
        EXPECT_EQ(32767, u.control(4).high);
        EXPECT_EQ(gdialogRole::upDown, u.control(4).role);
        u.press(1);
    });
    dialogRun run("N = 2.5\nINTEDIT \"n\", N, 0, 100000\nDIALOG");
    EXPECT_EQ(1, run.run());
    EXPECT_EQ(3, run.task.number("N"));
}

// A fault that leaves the dialog's run (here a presenter's measure that throws on a press) closes
// the window before the dialog goes.
TEST(sclDialog, AFaultWhileTheWindowShowsClosesIt)
{
    // The throw needs a window that stays open: the subroutine sets B to 0, which refuses the
    // button, and the refresh that follows calls update.
    struct faultyUser : scriptedDialogs {
        void update(gdialogSession&, const gdialogForm&) override { throw std::runtime_error("panne"); }
    } user;
    user.then([](scriptedDialogs& u) { u.press(1); });
    dialogRun run("10 DIALOG B, 100\n20 END\n100 B = 0\n110 RETURN");
    // The exception does not reach the test; the run answers 0, as it does for a script error.
    EXPECT_EQ(0, run.run());
    EXPECT_EQ(1, user.closes);
}

}
