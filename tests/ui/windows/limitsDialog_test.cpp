// The limits dialog on a running station, with a decimal comma and with a point: what it lists
// and shows, what it applies and stores, how it refuses a limit, and the register change.
#include <cfloat>
#include <string>
#include <vector>

#include <QListWidget>

#include "registers/gregisterAnalogSupplement.h"
#include "registers/registerData.h"
#include "support/heldSettingsStore.h"
#include "ui/windows/limitsDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
constexpr uint32_t idLow = 1099, idHigh = 1098, idDefaults = 1175;

// Two of the four registers can be set here. NIVEAU is listed by its title and PRESSION, which has
// none, by its name; TEMP lacks SET_LIMITS and POMPE is not analog. The file writes its decimals
// with a point, whatever separator the user has.
const char limitsStation[] = "ANALOG_REG NIVEAU\n    TITLE \"Niveau cuve\"\n    LEVEL ALARM\n    SET_LIMITS YES\n"
                             "    MINIMUM 10\n    MAXIMUM 90\nEND\n"
                             "ANALOG_REG PRESSION\n    LEVEL ALARM\n    SET_LIMITS YES\n    MINIMUM 0.5\n    MAXIMUM 100\nEND\n"
                             "ANALOG_REG TEMP\n    LEVEL ALARM\n    MINIMUM 0\n    MAXIMUM 50\nEND\n"
                             "BISTATE_REG POMPE\n    SET_DELAY YES\nEND\n";

struct limitsDialog : registerDialogFixture {
    // Dereferences the supplement unchecked, so it must be given the name of an analog register.
    gregisterAnalogSupplement& analog(const char* name) { return *reg(name).getAnalogSupplement(); }
    // Gives an empty vector both for an empty list and when the dialog has no list widget under
    // idList.
    std::vector<std::string> listed(gdialog& d)
    {
        std::vector<std::string> texts;
        auto* list = qobject_cast<QListWidget*>(d.item(idList));
        for (int i = 0; list && i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }
    int selected(gdialog& d) { return qobject_cast<QListWidget*>(d.item(idList))->currentRow(); }
    // Changes the row as a user's choice would, so the dialog may ask its question within this
    // call and put the old row back. Read selected() afterwards rather than assume that the row
    // moved.
    void select(gdialog& d, int row) { qobject_cast<QListWidget*>(d.item(idList))->setCurrentRow(row); }
    // Reads the settings store, not the register in memory: high is 1 for the upper limit and 0
    // for the lower. The answer is false when no such limit is stored.
    bool stored(const char* name, int high, double& value) { return getRegisterLimit(high, value, gstr(name)) == 1; }
};
}

TEST_F(limitsDialog, ShowsTheSettableRegistersAndTheInitialOnesLimitsInTheUsersWriting)
{
    open(limitsStation);
    struct row {
        const char* separator;
        const char* low;
        const char* picture;
    } rows[] = {{",", "0,5", "morvik-limits-comma.png"}, {".", "0.5", "morvik-limits-point.png"}};
    // The separator is set before each dialog is made, and the same 0.5 of the file must show as
    // 0,5 and then as 0.5.
    for (const row& r : rows) {
        SCOPED_TRACE(r.separator);
        useDecimalSeparator(r.separator);
        CLimitsDialog dialog(&reg("PRESSION"));
        runModal(dialog, [&](gdialog& d) {
            EXPECT_EQ((std::vector<std::string>{"Niveau cuve", "PRESSION"}), listed(d)) << "TEMP may not be set";
            EXPECT_EQ(1, selected(d));
            EXPECT_EQ(r.low, shownText(d, idLow));
            EXPECT_EQ("100", shownText(d, idHigh));
            EXPECT_FALSE(enabled(d, idApply));
            EXPECT_FALSE(enabled(d, idRevert));
            EXPECT_TRUE(enabled(d, idDefaults));
            savePicture(d, r.picture);
        });
    }
    CLimitsDialog first;
    runModal(first, [&](gdialog& d) {
        EXPECT_EQ(0, selected(d)) << "without a register, the first of the list";
        EXPECT_EQ("10", shownText(d, idLow));
    });
}

// The journal keeps each change of an alarm's limits, from what to what.
TEST_F(limitsDialog, AnEmptyHighLimitIsNoneAndEachChangeIsJournaled)
{
    open(limitsStation);
    useDecimalSeparator(",");
    CLimitsDialog dialog(&reg("NIVEAU"));
    // The modal result is 1 because the script ends with command 1, OK; Apply alone leaves the
    // dialog open.
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  typeInto(lineEdit(d, idHigh), "");
                  EXPECT_TRUE(enabled(d, idApply)) << "typing modifies";
                  EXPECT_TRUE(enabled(d, idRevert));
                  d.runCommand(idApply);
                  EXPECT_FALSE(enabled(d, idApply));
                  // No upper limit is held as DBL_MAX, and Apply has already put it in the
                  // register while the dialog is still open.
                  EXPECT_EQ(DBL_MAX, analog("NIVEAU").highLimit);
                  typeInto(lineEdit(d, idHigh), "50");
                  typeInto(lineEdit(d, idLow), "20,5");
                  d.runCommand(1);
              }));
    EXPECT_EQ(50, analog("NIVEAU").highLimit);
    EXPECT_EQ(20.5, analog("NIVEAU").lowLimit);
    double value = 0;
    ASSERT_TRUE(stored("NIVEAU", 0, value));
    EXPECT_EQ(20.5, value);
    EXPECT_TRUE(answers.questions().empty());
    // Apply and OK each write one line, giving both limits even when just one changed: the first
    // goes from 10 and 90 to 10 and none.
    const auto lines = linesWith("Limites d'alarme");
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(
        std::string::npos,
        lines[0].find("Limites d'alarme de Niveau cuve changées\u00a0: inférieure 10, supérieure aucune (avant\u00a0: 10 et 90)"))
        << lines[0];
    // The earlier values are those in force since Apply, 10 and none, not the 10 and 90 the dialog
    // opened with.
    EXPECT_NE(std::string::npos,
              lines[1].find(
                  "Limites d'alarme de Niveau cuve changées\u00a0: inférieure 20,5, supérieure 50 (avant\u00a0: 10 et aucune)"))
        << lines[1];
}

TEST_F(limitsDialog, LimitsTheStoreRefusesHoldAndTheirLineSaysSo)
{
    open(limitsStation);
    useDecimalSeparator(",");
    {
        // The store is held only within this block. It is free again when stored() reads it below,
        // so a false answer there means that nothing was written, not that the read was blocked.
        heldSettingsStore held;
        ASSERT_TRUE(held.holding());
        CLimitsDialog dialog(&reg("NIVEAU"));
        runModal(dialog, [&](gdialog& d) {
            typeInto(lineEdit(d, idHigh), "80");
            d.runCommand(1);
        });
    }
    // The refusal by the store does not undo the change: the running station uses 80 although it
    // could not be saved.
    EXPECT_EQ(80, analog("NIVEAU").highLimit);
    double value = 0;
    EXPECT_FALSE(stored("NIVEAU", 1, value));
    const auto lines = linesWith("Limites d'alarme");
    ASSERT_EQ(1u, lines.size());
    // Compares the end of the line, to pass over what the journal writes before the message.
    EXPECT_TRUE(lines[0].ends_with(" - Limites d'alarme de Niveau cuve changées\u00a0: inférieure 10, supérieure 80 "
                                   "(avant\u00a0: 10 et 90)\u00a0; ce réglage n'a pas pu être enregistré\u00a0: il ne "
                                   "vaut que jusqu'à la fermeture de la station."))
        << lines[0];
}

// Once applied, the fields show the limits as the console writes numbers, as the journal does,
// whichever decimal mark was typed.
TEST_F(limitsDialog, AppliedLimitsShowAsTheConsoleWritesNumbers)
{
    open(limitsStation);
    // Each row types a number in a form the console would not write itself. With a comma, 88.25
    // comes back as 88,25 and 1e1 as 10; with a point, +12.50 comes back as 12.5.
    const struct {
        const char* separator;
        const char* typedHigh;
        const char* typedLow;
        const char* shownHigh;
        const char* shownLow;
    } rows[] = {
        {",", "88.25", "1e1", "88,25", "10"},
        {".", "88,25", "+12.50", "88.25", "12.5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.separator);
        useDecimalSeparator(r.separator);
        CLimitsDialog dialog(&reg("NIVEAU"));
        runModal(dialog, [&](gdialog& d) {
            typeInto(lineEdit(d, idHigh), r.typedHigh);
            typeInto(lineEdit(d, idLow), r.typedLow);
            d.runCommand(idApply);
            EXPECT_EQ(r.shownHigh, shownText(d, idHigh));
            EXPECT_EQ(r.shownLow, shownText(d, idLow));
            EXPECT_FALSE(enabled(d, idApply));
            EXPECT_FALSE(enabled(d, idRevert));
            // Command 2 leaves the dialog after Apply, and the check that follows shows that the
            // applied limits survive it.
            d.runCommand(2);
        });
        EXPECT_EQ(88.25, analog("NIVEAU").highLimit);
    }
    // The first line comes from the pass with the comma, hence 88,25.
    EXPECT_NE(std::string::npos, linesWith("Limites d'alarme").front().find("supérieure 88,25"));
}

// The rows share one open station, so the limits carry over from row to row: a refused row must
// leave what the last taken row set. The low limit of 95 above the high one of 5, for instance,
// leaves the 12.5 and 1.25 of the row before it. Moving or adding a row changes the values
// expected after it.
TEST_F(limitsDialog, ABadLimitIsReportedHighFirstAndNothingIsApplied)
{
    open(limitsStation);
    struct row {
        const char* what;
        const char* separator;
        const char* high;
        const char* low;
        const char* message; // null: taken
        // The limits in force once the row is done; for a refused row, those from before it.
        double highAfter, lowAfter;
    } rows[] = {
        {"both bad: the high one is named", ",", "12abc", "x", "La limite sup\xe9rieure", 90, 10},
        {"a bad low limit", ",", "80", "nan", "La limite inf\xe9rieure", 90, 10},
        {"infinity", ".", "inf", "1", "La limite sup\xe9rieure", 90, 10},
        {"beyond a double", ".", "1e400", "1", "La limite sup\xe9rieure", 90, 10},
        {"two decimal marks", ",", "80", "1,2.5", "La limite inf\xe9rieure", 90, 10},
        {"a point where the comma is the separator", ",", "80", "1.5", nullptr, 80, 1.5},
        {"minus zero is zero", ".", "-0", "-1.25", nullptr, 0, -1.25},
        {"a separator of two characters", "::", "12::5", "1::25", nullptr, 12.5, 1.25},
        {"the low limit above the high one", ",", "5", "95",
         "La limite inf\xe9rieure (95) est au-dessus de la limite "
         "sup\xe9rieure (5)",
         12.5, 1.25},
        {"equal limits are no contradiction", ".", "40", "40", nullptr, 40, 40},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        useDecimalSeparator(r.separator);
        // The reply is queued beforehand because the message is raised, and must be answered,
        // inside runCommand.
        if (r.message)
            answers.answer(messageAnswer::ok);
        // The questions pile up over all the rows, so each row counts from here.
        const size_t asked = answers.questions().size();
        CLimitsDialog dialog(&reg("NIVEAU"));
        runModal(dialog, [&](gdialog& d) {
            pasteInto(lineEdit(d, idHigh), r.high);
            pasteInto(lineEdit(d, idLow), r.low);
            d.runCommand(1);
            // An accepted row has no refusal to look at; its limits are checked after the dialog.
            if (!r.message)
                return;
            EXPECT_FALSE(d.ended()) << "the dialog stays open";
            // rfind with position 0 tests how the message starts. The message about contradictory
            // limits starts with the low one, so the low field is expected to be selected there
            // too.
            QLineEdit* refused = lineEdit(d, std::string(r.message).rfind("La limite sup", 0) == 0 ? idHigh : idLow);
            EXPECT_EQ(refused->text(), refused->selectedText()) << "its text selected";
        });
        const auto questions = answers.questions();
        // One message per refusal, even when both fields are bad: 12abc and x together raise just
        // the one about the high limit.
        ASSERT_EQ(asked + (r.message ? 1 : 0), questions.size());
        if (r.message) {
            // Found at position 0 means that the message starts with the expected words; whatever
            // follows them is left free.
            EXPECT_EQ(0u, questions.back().text.find(r.message)) << questions.back().text;
        }
        EXPECT_EQ(r.highAfter, analog("NIVEAU").highLimit);
        EXPECT_EQ(r.lowAfter, analog("NIVEAU").lowLimit);
    }
}

TEST_F(limitsDialog, DefaultsThenOkGiveBackTheFileLimitsAndRemoveTheStoredOnes)
{
    open(limitsStation);
    useDecimalSeparator(".");
    CLimitsDialog change(&reg("NIVEAU"));
    runModal(change, [&](gdialog& d) {
        typeInto(lineEdit(d, idHigh), "80");
        d.runCommand(1);
    });
    double value = 0;
    ASSERT_TRUE(stored("NIVEAU", 1, value));
    CLimitsDialog back(&reg("NIVEAU"));
    EXPECT_EQ(1, runModal(back, [&](gdialog& d) {
                  EXPECT_EQ("80", shownText(d, idHigh));
                  // Defaults only fills the fields with the file's 10 and 90. The register keeps
                  // 80, which is why Revert can bring it back and why Apply becomes available.
                  d.runCommand(idDefaults);
                  EXPECT_EQ("90", shownText(d, idHigh));
                  EXPECT_EQ("10", shownText(d, idLow));
                  EXPECT_TRUE(enabled(d, idApply));
                  EXPECT_TRUE(enabled(d, idRevert));
                  d.runCommand(idRevert);
                  EXPECT_EQ("80", shownText(d, idHigh)) << "the limits in force";
                  EXPECT_FALSE(enabled(d, idApply));
                  // Pressed again because Revert dropped the defaults; this time OK applies them.
                  d.runCommand(idDefaults);
                  d.runCommand(1);
              }));
    EXPECT_EQ(90, analog("NIVEAU").highLimit);
    EXPECT_EQ(10, analog("NIVEAU").lowLimit);
    // Going back to the file's limits deletes the stored ones rather than storing 90 and 10 in
    // their place.
    EXPECT_FALSE(stored("NIVEAU", 1, value));
    EXPECT_FALSE(stored("NIVEAU", 0, value));
}

// Goes through the three answers in turn. Cancel keeps the row and its edits, Yes applies them and
// moves on unless a limit is refused, and No drops them and moves on.
TEST_F(limitsDialog, LeavingAModifiedRegisterAsksWhatToDoWithItsLimits)
{
    open(limitsStation);
    useDecimalSeparator(".");
    CLimitsDialog dialog(&reg("NIVEAU"));
    runModal(dialog, [&](gdialog& d) {
        typeInto(lineEdit(d, idHigh), "70");
        answers.answer(messageAnswer::cancel);
        select(d, 1);
        EXPECT_EQ(0, selected(d)) << "Cancel stays";
        EXPECT_EQ("70", shownText(d, idHigh)) << "with its edits";
        pasteInto(lineEdit(d, idLow), "oops");
        // Two replies are queued in the order they are used: Yes to the question, then OK to the
        // message refusing the low limit.
        answers.answer(messageAnswer::yes);
        answers.answer(messageAnswer::ok);
        select(d, 1);
        EXPECT_EQ(0, selected(d)) << "Yes with a refused limit stays";
        typeInto(lineEdit(d, idLow), "20");
        answers.answer(messageAnswer::yes);
        select(d, 1);
        EXPECT_EQ(1, selected(d));
        // The high limit of PRESSION, now that the selection has moved.
        EXPECT_EQ("100", shownText(d, idHigh));
        typeInto(lineEdit(d, idHigh), "99");
        answers.answer(messageAnswer::no);
        select(d, 0);
        // Neither the 90 of the file nor the dropped 99: the 70 that Yes applied when NIVEAU was
        // left.
        EXPECT_EQ("70", shownText(d, idHigh)) << "the applied limits";
    });
    const auto questions = answers.questions();
    // Cancel takes one question, the refused Yes two with its message, the second Yes one and No
    // one. Index 4 is therefore the question about PRESSION.
    ASSERT_EQ(5u, questions.size());
    EXPECT_EQ("Appliquer les modifications \xe0 Niveau cuve\xa0?", questions[0].text);
    // The mask keeps only the bits that choose the buttons.
    EXPECT_EQ(messageStyle::yesNoCancel, questions[0].style & messageStyle::buttonsMask);
    EXPECT_EQ("Appliquer les modifications \xe0 PRESSION\xa0?", questions[4].text);
    EXPECT_EQ(70, analog("NIVEAU").highLimit);
    EXPECT_EQ(20, analog("NIVEAU").lowLimit);
    EXPECT_EQ(100, analog("PRESSION").highLimit) << "No discarded its edit";
}

TEST_F(limitsDialog, AStationWithoutSettableLimitsLeavesTheFieldsDisabled)
{
    open("ANALOG_REG TEMP\n    LEVEL ALARM\n    MINIMUM 0\n    MAXIMUM 50\nEND\n");
    CLimitsDialog dialog;
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  EXPECT_TRUE(listed(d).empty());
                  for (uint32_t id : {idLow, idHigh, idDefaults, 1178u, 1177u})
                      EXPECT_FALSE(enabled(d, id)) << id;
                  // OK still ends the dialog with 1 when there is no register to apply anything
                  // to.
                  d.runCommand(1);
              }));
}

TEST_F(limitsDialog, ClosingTheStationEndsTheDialogFirst)
{
    open(limitsStation);
    CLimitsDialog dialog(&reg("NIVEAU"));
    // Closing the station from inside the loop ends the dialog with 2, the cancelling result,
    // despite the edit not yet applied. The register goes with the station, so its limits are not
    // read afterwards.
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  typeInto(lineEdit(d, idHigh), "70");
                  closeStation();
                  EXPECT_TRUE(d.ended());
              }));
    // Tells this ending apart from a user's Cancel.
    EXPECT_TRUE(dialog.stationClosed());
}
