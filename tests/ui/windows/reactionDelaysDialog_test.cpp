// The reaction delays dialog on a running station, with a decimal comma and with a point: the
// delays it takes and how it rounds them, what it refuses, its buttons, the file's delay and
// the register change.
#include <string>
#include <vector>

#include <QListWidget>
#include <QPushButton>

#include <memory>

#include "network/gsignOn.h"
#include "network/guser.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/registerData.h"
#include "ui/windows/reactionDelaysDialog.h"
#include "support/heldSettingsStore.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
constexpr uint32_t idDelay = 1071, idDefault = 1175, idOk = 1;

// POMPE has a delay in the file and lets it be set, VANNE lets it be set but has none, so its
// delay is 0, and FIXE has one that may not be set, which keeps it out of the dialog's list.
const char delaysStation[] = "BISTATE_REG POMPE\n    TITLE \"Pompe\"\n    SET_DELAY YES\n    DELAY 2.5\nEND\n"
                             "BISTATE_REG VANNE\n    TITLE \"Vanne\"\n    SET_DELAY YES\nEND\n"
                             "BISTATE_REG FIXE\n    DELAY 1\nEND\n";

struct reactionDelaysDialog : registerDialogFixture {
    // Both steps are taken without a check, so the name must be that of a bistate register of the
    // station that is open.
    gregisterBistateSupplement& bistate(const char* name) { return *reg(name).getBistateSupplement(); }
    // Gives the delay kept in the settings, or -1 if there is none. It differs from
    // getEffectiveDelay, which still gives the file's delay when nothing is stored.
    int32_t storedDelay(const char* name)
    {
        int32_t ms = -1;
        return queryRegisterResponseTime(ms, gstr(name)) ? ms : -1;
    }
    QListWidget* list(gdialog& d) { return qobject_cast<QListWidget*>(d.item(idList)); }
};
}

// Any part of a millisecond counts as a whole one: 0.0015 s is 1.5 ms and becomes 2. Yet 1.1,
// whose nearest double lies slightly above it, must give 1100 and not 1101. The limit is in whole
// seconds: 2147483.5 s is refused although 2147483500 ms would still fit an int32_t.
TEST(reactionDelays, SecondsBecomeMillisecondsRoundedUp)
{
    struct row {
        double seconds;
        bool taken;
        int32_t milliseconds;
    } rows[] = {
        {0, true, 0},          {0.0004, true, 1},  {1.1, true, 1100},
        {2.5, true, 2500},     {0.0015, true, 2},  {2147483, true, 2147483000},
        {2147483.5, false, 0}, {-0.001, false, 0}, {1e300, false, 0},
    };
    for (const row& r : rows) {
        // A value that no row expects, so a delay that is taken but not written shows up. After a
        // refusal the content is not looked at.
        int32_t ms = -7;
        EXPECT_EQ(r.taken, CReactionDelaysDialog::delayMilliseconds(r.seconds, ms)) << r.seconds;
        if (r.taken) {
            EXPECT_EQ(r.milliseconds, ms) << r.seconds;
        }
    }
}

TEST_F(reactionDelaysDialog, TypedDelaysAreStoredAndWhatIsNoDelayIsRefused)
{
    open(delaysStation);
    struct row {
        const char* what;
        const char* separator;
        const char* text;
        bool typed;     // else pasted
        int32_t stored; // -1: refused, nothing stored
    } rows[] = {
        {"rounded up to a millisecond", ",", "0,0004", true, 1},
        {"the same with a point", ".", "0.0004", true, 1},
        {"a comma where the separator is a point", ".", "1,5", true, 1500},
        {"a point where the separator is a comma", ",", "1.5", true, 1500},
        {"blanks around a pasted delay", ",", " 2,5 ", false, 2500},
        {"a tenth stays a tenth", ",", "1,1", true, 1100},
        {"a comma where the point is the separator", ".", "1,5", true, 1500},
        {"the longest", ".", "2147483", true, 2147483000},
        {"two decimal marks", ",", "1,5.5", false, -1},
        {"beyond the longest", ",", "2147483,5", true, -1},
        {"negative", ".", "-1", true, -1},
        {"nan pasted", ".", "nan", false, -1},
        {"infinity pasted", ".", "inf", false, -1},
        {"beyond a double", ".", "1e400", false, -1},
        {"zero", ",", "0", true, 0},
    };
    // The rows share one station, so each starts from the delay the row before left in VANNE. That
    // is why the delay and the number of questions are noted anew each time.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        useDecimalSeparator(r.separator);
        // The answer is laid ready before the dialog runs, because the refusal's message comes up
        // inside the Apply command.
        if (r.stored < 0)
            answers.answer(messageAnswer::ok);
        const size_t asked = answers.questions().size();
        const int32_t before = bistate("VANNE").getEffectiveDelay();
        CReactionDelaysDialog dialog(&reg("VANNE"));
        runModal(dialog, [&](gdialog& d) {
            QLineEdit* edit = lineEdit(d, idDelay);
            r.typed ? typeInto(edit, r.text) : pasteInto(edit, r.text);
            d.runCommand(idApply);
            // A refused delay leaves Apply enabled and its text selected, so that typing replaces
            // it. A delay that was taken leaves nothing to apply or to revert.
            if (r.stored < 0) {
                EXPECT_TRUE(enabled(d, idApply)) << "nothing applied";
                EXPECT_EQ(edit->text(), edit->selectedText()) << "its text selected";
            } else {
                EXPECT_FALSE(enabled(d, idApply));
                EXPECT_FALSE(enabled(d, idRevert));
            }
        });
        const auto questions = answers.questions();
        ASSERT_EQ(asked + (r.stored < 0 ? 1 : 0), questions.size());
        if (r.stored < 0) {
            // The literal is broken after \xa0 because a hexadecimal escape takes in every
            // hexadecimal digit that follows: \xa0147 would be read as one character, too large
            // for a char.
            EXPECT_EQ("Veuillez indiquer un d\xe9lai entre 0 et 2\xa0"
                      "147\xa0"
                      "483\xa0s.",
                      questions.back().text);
            EXPECT_EQ(before, bistate("VANNE").getEffectiveDelay());
        } else {
            EXPECT_EQ(r.stored, bistate("VANNE").getEffectiveDelay());
            // A delay equal to the file's is not kept in the settings: the last row stores nothing
            // and removes what earlier rows had stored, so the query finds no delay.
            EXPECT_EQ(r.stored == 0 ? -1 : r.stored, storedDelay("VANNE")) << "VANNE's file delay is 0";
        }
    }
}

TEST_F(reactionDelaysDialog, EachChangeIsJournaledOnceStoredWithWhoMadeIt)
{
    open(delaysStation);
    useDecimalSeparator(",");
    loadUsers(gmachineBinding());
    auto* op = new guser(false);
    op->name = gstr("opX");
    op->setPassword(gstr("secret"));
    userTable().enter(op);
    // The order of the rows matters, since each line names the delay left by the row before: 2,5
    // becomes 3, then 0,754, then 1. The last row types 1 again and expects no line. It also shows
    // that the delay the store refused was in force all the same.
    struct row {
        const char* what;
        const char* user; // null: nobody signed on
        bool refused;     // the store refuses the change
        const char* typed;
        const char* line; // null: none
    } rows[] = {
        {"nobody signed on", nullptr, false, "3", "Délai de réaction de Pompe changé\u00a0: 3\u00a0s (avant\u00a0: 2,5\u00a0s)"},
        {"an operator", "opX", false, "0,754",
         "Délai de réaction de Pompe changé par opX\u00a0: 0,754\u00a0s (avant\u00a0: 3\u00a0s)"},
        {"the store refusing it", nullptr, true, "1",
         "Délai de réaction de Pompe changé\u00a0: 1\u00a0s (avant\u00a0: 0,754\u00a0s)\u00a0; ce réglage n'a pas pu être "
         "enregistré\u00a0: il ne vaut que jusqu'à la fermeture de la station."},
        {"the same delay again", nullptr, false, "1", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Signs off the operator of an earlier row, whose name would otherwise appear in the lines
        // that expect nobody.
        resetSignOn();
        if (r.user) {
            ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr(r.user), gstr("secret")));
        }
        const size_t before = linesWith("Délai de réaction").size();
        {
            // Held only while the dialog runs; the end of the block releases the store, so the
            // next row finds it as usual.
            std::unique_ptr<heldSettingsStore> held;
            if (r.refused) {
                held = std::make_unique<heldSettingsStore>();
                ASSERT_TRUE(held->holding());
            }
            CReactionDelaysDialog dialog(&reg("POMPE"));
            runModal(dialog, [&](gdialog& d) {
                typeInto(lineEdit(d, idDelay), r.typed);
                d.runCommand(idOk);
            });
        }
        const auto lines = linesWith("Délai de réaction");
        // The journal keeps the lines of the earlier rows, so the check is for exactly one more,
        // or for none when the delay did not change.
        ASSERT_EQ(before + (r.line ? 1 : 0), lines.size());
        if (r.line) {
            // Only the end is compared; what the journal puts before the dash is left out.
            EXPECT_TRUE(lines.back().ends_with(std::string(" - ") + r.line)) << lines.back();
        }
    }
    // The sign-on and the user table are shared beyond this test, so both are emptied for the
    // tests that follow.
    resetSignOn();
    userTable().clearAll();
}

TEST_F(reactionDelaysDialog, AnEmptyEditLeavesOnlyCancel)
{
    open(delaysStation);
    useDecimalSeparator(",");
    CReactionDelaysDialog dialog(&reg("POMPE"));
    // The result 2 comes from the Cancel command at the end of the hook; OK would have given 1.
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  EXPECT_EQ("2,5", shownText(d, idDelay));
                  EXPECT_TRUE(enabled(d, idOk));
                  typeInto(lineEdit(d, idDelay), "");
                  EXPECT_FALSE(enabled(d, idOk));
                  EXPECT_FALSE(enabled(d, idApply));
                  // An empty edit cannot be applied, but it is a change from the delay shown at
                  // first, so Revert stays available.
                  EXPECT_TRUE(enabled(d, idRevert));
                  savePicture(d, "morvik-reaction-delays-empty.png");
                  qobject_cast<QPushButton*>(d.item(idOk))->click();
                  d.dialogKey(Qt::Key_Return, nullptr);
                  EXPECT_FALSE(d.ended()) << "OK is disabled, for the mouse and for Enter";
                  typeInto(lineEdit(d, idDelay), "3");
                  EXPECT_TRUE(enabled(d, idOk));
                  EXPECT_TRUE(enabled(d, idApply));
                  // Revert brings back the delay in force, 2,5, and not the empty text that came
                  // before the 3.
                  d.runCommand(idRevert);
                  EXPECT_EQ("2,5", shownText(d, idDelay));
                  EXPECT_FALSE(enabled(d, idApply));
                  EXPECT_FALSE(enabled(d, idRevert));
                  d.runCommand(2);
              }));
    EXPECT_EQ(2500, bistate("POMPE").getEffectiveDelay());
}

TEST_F(reactionDelaysDialog, DefaultOnTheFilesDelayStillAppliesAndDeletesTheStoredOne)
{
    // A stored delay equal to the file's (written before the file changed, say).
    const std::string path = journal.folder().write("essai.stn", delaysStation);
    gstationPath::set(gstr(path.c_str()));
    // Stored before the station opens, so that the dialog finds a stored delay beside the equal
    // one of the file.
    ASSERT_TRUE(setRegisterResponseTime(2500, gstr("POMPE")));
    open(delaysStation);
    ASSERT_EQ(2500, storedDelay("POMPE"));
    useDecimalSeparator(".");
    CReactionDelaysDialog dialog(&reg("POMPE"));
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  EXPECT_FALSE(enabled(d, idApply));
                  d.runCommand(idDefault);
                  EXPECT_EQ("2.5", shownText(d, idDelay));
                  // The text is the same 2.5 as before, so comparing the delays alone would find
                  // nothing to apply. The change is that the stored delay is to go.
                  EXPECT_TRUE(enabled(d, idApply));
                  EXPECT_TRUE(enabled(d, idRevert));
                  d.runCommand(idApply);
                  EXPECT_FALSE(enabled(d, idApply));
                  savePicture(d, "morvik-reaction-delays.png");
                  d.runCommand(idOk);
              }));
    // The stored delay is gone while the one in force is still 2500, now taken from the file.
    EXPECT_EQ(-1, storedDelay("POMPE"));
    EXPECT_EQ(2500, bistate("POMPE").getEffectiveDelay());
}

TEST_F(reactionDelaysDialog, LeavingAChangedDelayAsksWhatToDoWithIt)
{
    open(delaysStation);
    useDecimalSeparator(".");
    // Made without a register, so the user picks one in the list; moving to another row is what
    // raises the question about a changed delay.
    CReactionDelaysDialog dialog;
    runModal(dialog, [&](gdialog& d) {
        ASSERT_EQ(2, list(d)->count()) << "FIXE's delay may not be set";
        EXPECT_EQ(0, list(d)->currentRow());
        EXPECT_EQ("Pompe", list(d)->item(0)->text().toStdString());
        typeInto(lineEdit(d, idDelay), "4");
        answers.answer(messageAnswer::cancel);
        list(d)->setCurrentRow(1);
        EXPECT_EQ(0, list(d)->currentRow()) << "Cancel stays";
        EXPECT_EQ("4", shownText(d, idDelay));
        typeInto(lineEdit(d, idDelay), "-4");
        // Two answers for one move: Yes to applying the change, then OK to the message that
        // refuses -4. As the delay could not be applied, the row must not change.
        answers.answer(messageAnswer::yes);
        answers.answer(messageAnswer::ok);
        list(d)->setCurrentRow(1);
        EXPECT_EQ(0, list(d)->currentRow()) << "Yes with a refused delay stays";
        // No drops the typed -4, so the move goes through and the edit shows VANNE's own delay of
        // 0.
        answers.answer(messageAnswer::no);
        list(d)->setCurrentRow(1);
        EXPECT_EQ(1, list(d)->currentRow());
        EXPECT_EQ("0", shownText(d, idDelay));
        EXPECT_TRUE(enabled(d, idOk));
        typeInto(lineEdit(d, idDelay), "0.25");
        // Yes with a delay that is taken applies 0.25 s to VANNE, 250 ms, before the list goes
        // back to POMPE.
        answers.answer(messageAnswer::yes);
        list(d)->setCurrentRow(0);
        EXPECT_EQ("2.5", shownText(d, idDelay)) << "No discarded the typed 4";
    });
    // One question for Cancel, two for Yes with its refusal, one for No and one for the last Yes.
    EXPECT_EQ(5u, answers.questions().size());
    EXPECT_EQ("Appliquer les modifications \xe0 Pompe\xa0?", answers.questions()[0].text);
    EXPECT_EQ(2500, bistate("POMPE").getEffectiveDelay());
    EXPECT_EQ(250, bistate("VANNE").getEffectiveDelay());
}

TEST_F(reactionDelaysDialog, ClosingTheStationEndsTheDialogFirst)
{
    open(delaysStation);
    CReactionDelaysDialog dialog(&reg("POMPE"));
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  typeInto(lineEdit(d, idDelay), "7");
                  closeStation();
                  // Checked as soon as closeStation returns: the dialog was given a register of
                  // that station and must not stay up after it.
                  EXPECT_TRUE(d.ended());
              }));
    // Cancel gives the result 2 as well, so this flag is what tells the two endings apart.
    EXPECT_TRUE(dialog.stationClosed());
}
