// The data configuration dialog on a station opened through the real sequence: which registers
// it lists and which pages it stacks for each, what it applies and stores, how it refuses a
// field (message, focus, nothing changed), the question on leaving a changed register, the
// mask questions, and "Annuler".
#include <QAbstractButton>
#include <QListWidget>
#include <QTest>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ui/qt/fieldcontrols.h"
#include "registers/gregisterRequests.h"

#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/registerData.h"
#include "ui/dialogs/dataConfigurationDialog.h"
#include "ui/windows/registerDialogFixture.h"

namespace {
// Ids are looked up on the dialog that owns the control. The name check box, its edit and the
// placeholder belong to the main dialog.
constexpr uint32_t idNameCheck = 1306, idNameEdit = 1146, idPlaceholder = 1329;
// These controls belong to the stacked pages. Each page is a gdialog of its own, so these ids must
// go to messagesPage(), unitPage(), precisionPage() or polarityPage(), not to the dialog around
// them.
constexpr uint32_t idOnCheck = 1318, idOnEdit = 1319, idOffCheck = 1320, idOffEdit = 1321, idUnitCheck = 1322, idUnitEdit = 1323,
                   idPrecisionCheck = 1324, idPrecisionEdit = 1325, idSpin = 1327, idPolarityCheck = 1326;

// Sorted by title: Alpha, Bravo, Charlie, Delta, Echo, Foxtrot; NOTITLE is not configurable.
const char station[] =
    "ANALOG_REG PA\n    TITLE \"Alpha\"\n    SET_TITLE YES\n    ASK_MASK NO\n    SET_UNITS YES\nEND\n"
    "BISTATE_REG PB\n    TITLE \"Bravo\"\n    LEVEL STATUS\n    SET_TITLE YES\n    ASK_MASK NO\n"
    "    SET_LOG_STRINGS YES\n    SET_POLARITY YES\n    ON_LOG_STR \"^1 en marche\"\nEND\n"
    "ANALOG_REG PC\n    TITLE \"Charlie\"\n    LEVEL ALARM\n    MINIMUM 0\n    MAXIMUM 100\n    SET_TITLE YES\n    ASK_MASK NO\n"
    "    SET_LOG_STRINGS YES\n    SET_UNITS YES\n    SET_DECIMALS YES\nEND\n"
    "BISTATE_REG PD\n    TITLE \"Delta\"\n    SET_TITLE YES\n    ASK_MASK NO\nEND\n"
    "ANALOG_REG PE\n    TITLE \"Echo\"\n    SET_TITLE YES\n    ASK_MASK NO\n    SET_DECIMALS YES\nEND\n"
    "BISTATE_REG PF\n    TITLE \"Foxtrot\"\n    SET_TITLE YES\n    ASK_MASK YES\nEND\n"
    "BISTATE_REG NOTITLE\n    SET_LOG_STRINGS YES\nEND\n";

// The static helpers take the gdialog to search, so the same call serves the dialog and its pages.
// The fixture supplies the station, the modal run and the queue of prepared answers.
struct dataConfigurationDialog : registerDialogFixture {
    // Null when the item is not a list widget. listed() checks for that before it reads; the tests
    // that set or read the current row do not.
    static QListWidget* list(gdialog& d) { return qobject_cast<QListWidget*>(d.item(idList)); }
    // Collects the texts in display order, so a comparison with a vector checks the content and
    // the sorting at once. A missing list gives an empty vector, as an empty list does.
    static std::vector<std::string> listed(gdialog& d)
    {
        std::vector<std::string> texts;
        for (int i = 0; list(d) && i < list(d)->count(); ++i)
            texts.push_back(list(d)->item(i)->text().toStdString());
        return texts;
    }
    static void click(gdialog& d, uint32_t id)
    {
        auto* button = qobject_cast<QAbstractButton*>(d.item(id));
        // ASSERT_NE returns from this helper only, which is why click() must return void. The
        // calling test goes on after the failure is recorded.
        ASSERT_NE(nullptr, button) << id;
        // Qt's click() goes through the button's normal signals and does nothing on a disabled
        // button, so the control must be enabled before a test relies on this.
        button->click();
    }
    static bool checked(gdialog& d, uint32_t id) { return d.isChecked(id); }
    // One press of the spin button's upper or lower arrow.
    static void spin(gdialog& page, bool up)
    {
        QWidget* arrows = page.item(idSpin);
        // One pixel inside the top or bottom edge, halfway across. With a height of 20 the press
        // lands at y 1 for up and y 18 for down, so the exact border between the arrows does not
        // matter.
        const QPoint at(arrows->width() / 2, up ? 1 : arrows->height() - 2);
        QTest::mousePress(arrows, Qt::LeftButton, {}, at);
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, at);
    }
    // The page's place in the dialog's client area; empty while it is hidden.
    static grect shownAt(gdialog& page) { return page.isVisible() ? page.windowRect() : grect{}; }
    static bool hasFocus(gdialog& owner, gdialog& dialog, uint32_t id)
    {
        // Asks the outer dialog's widget, because the focused control may sit in a nested page.
        // Qt's focusWidget() gives the child that last took the focus inside that widget.
        return owner.qwidget()->focusWidget() == dialog.item(id);
    }
    gstr settingOf(const char* name, const char* value)
    {
        gstr out;
        // The return value is not used. Callers judge by the string itself, where null stands for
        // no stored value.
        getRegisterDataString(out, gstr(name), gstr(value), 0);
        return out;
    }
};

// Null becomes a visible "(null)", so it is told apart from an empty string in a comparison and no
// std::string is built from a null pointer.
std::string text(const gstr& s) { return s.isNull() ? "(null)" : s.c_str(); }
}

TEST_F(dataConfigurationDialog, AStationWithoutConfigurableRegistersShowsNothingToConfigure)
{
    // Both registers allow some setting, but neither has SET_TITLE. That is the keyword that
    // brings a register into the list, so the other permissions alone must leave it empty.
    open("BISTATE_REG P\n    SET_LOG_STRINGS YES\nEND\nANALOG_REG N\n    SET_UNITS YES\nEND\n");
    CDataConfigurationDialog dialog;
    // runModal returns the code the dialog ended with: 1 is OK, 2 is "Annuler". The lambda runs
    // while the dialog is open.
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  EXPECT_TRUE(listed(d).empty());
                  EXPECT_FALSE(enabled(d, idNameCheck));
                  EXPECT_FALSE(enabled(d, idNameEdit));
                  for (gdialog* page : std::initializer_list<gdialog*>{&dialog.messagesPage(), &dialog.unitPage(),
                                                                       &dialog.precisionPage(), &dialog.polarityPage()})
                      EXPECT_FALSE(page->isVisible());
                  EXPECT_FALSE(d.item(idPlaceholder)->isVisible()) << "the placeholder is never shown";
                  d.runCommand(1);
                  EXPECT_TRUE(d.ended()) << "nothing to apply";
                  savePicture(d, "morvik-data-configuration-empty.png");
              }));
}

TEST_F(dataConfigurationDialog, OpensOnTheRegisterOneLineBelowTheTopAndStacksItsPages)
{
    open(station);
    struct row {
        const char* name;
        int line;
        bool messages, unit, precision, polarity;
        const char* picture;
    } rows[] = {
        {"PA", 0, false, true, false, false, "morvik-data-configuration-unit.png"},
        {"PB", 1, true, false, false, true, "morvik-data-configuration-messages-polarity.png"},
        {"PC", 2, true, true, true, false, "morvik-data-configuration-messages-unit-precision.png"},
        {"PD", 3, false, false, false, false, nullptr},
        {"PE", 4, false, false, true, false, "morvik-data-configuration-precision.png"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new dialog for each row, because the register given to the constructor decides the
        // starting line and the pages. Nothing carries over from the previous row.
        CDataConfigurationDialog dialog(&reg(r.name));
        runModal(dialog, [&](gdialog& d) {
            EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"}), listed(d))
                << "titles of the SET_TITLE registers, sorted";
            // The line is the index in the title order, not in the order of the station text. The
            // two agree here because the titles are written in alphabetical order.
            EXPECT_EQ(r.line, list(d)->currentRow());
            EXPECT_EQ(&reg(r.name), dialog.currentRegister());
            EXPECT_TRUE(enabled(d, idNameCheck));
            // The shown pages, top to bottom, from the placeholder's corner without gaps.
            const grect area = dialog.pageArea();
            EXPECT_EQ(d.itemRect(idPlaceholder).top, area.top);
            // Running lower edge of the pages seen so far. For PB, the messages page starts at
            // area.top, the hidden unit and precision pages are skipped, and the polarity page
            // must start where the messages page ends.
            int32_t top = area.top;
            const std::pair<gdialog*, bool> order[] = {{&dialog.messagesPage(), r.messages},
                                                       {&dialog.unitPage(), r.unit},
                                                       {&dialog.precisionPage(), r.precision},
                                                       {&dialog.polarityPage(), r.polarity}};
            for (const auto& [page, shown] : order) {
                EXPECT_EQ(shown, page->isVisible());
                if (!shown)
                    continue;
                const grect at = shownAt(*page);
                EXPECT_EQ(area.left, at.left);
                EXPECT_EQ(top, at.top);
                // Only a shown page moves the edge, so a hidden page that still took up room would
                // make the next comparison fail.
                top = at.bottom;
            }
            EXPECT_LE(top, area.bottom) << "the pages fit their place";
            // Filling the controls from the register must not count as a change, so both buttons
            // start disabled.
            EXPECT_FALSE(enabled(d, idApply));
            EXPECT_FALSE(enabled(d, idRevert));
            if (r.picture)
                savePicture(d, r.picture);
        });
    }
}

TEST_F(dataConfigurationDialog, ALongListShowsTheLineAboveTheChosenRegisterFirst)
{
    std::string text;
    // Forty registers from R10 to R49. With two digits in each name, alphabetical order is also
    // numerical order, so a register's line is its number minus 10.
    for (int i = 10; i < 50; ++i)
        text += "BISTATE_REG R" + std::to_string(i) + "\n    SET_TITLE YES\n    ASK_MASK NO\nEND\n";
    open(text);
    for (int chosen : {10, 30}) {
        SCOPED_TRACE(chosen);
        CDataConfigurationDialog dialog(&reg(("R" + std::to_string(chosen)).c_str()));
        runModal(dialog, [&](gdialog& d) {
            const int line = chosen - 10;
            EXPECT_EQ(line, list(d)->currentRow());
            EXPECT_EQ(line == 0 ? 0 : line - 1, listTop(list(d)));
        });
    }
}

TEST_F(dataConfigurationDialog, ThePagesFollowTheNameInTheTabOrderAndTheirKeysAreTheDialogs)
{
    open(station);
    CDataConfigurationDialog dialog(&reg("PC"));
    EXPECT_EQ(1, runModal(
                     dialog,
                     [&](gdialog& d) {
                         // The page is kept with the id because hasFocus() has to look the control
                         // up on its owner. The last entry is the OK button of the main dialog, so
                         // the walk also proves that Tab leaves the pages again.
                         struct step {
                             gdialog* page;
                             uint32_t id;
                         } order[] = {{&d, idNameCheck},
                                      {&dialog.messagesPage(), idOnCheck},
                                      {&dialog.messagesPage(), idOffCheck},
                                      {&dialog.unitPage(), idUnitCheck},
                                      {&dialog.precisionPage(), idPrecisionCheck},
                                      {&d, 1}};
                         // Fixes the starting point of the walk. Nothing has been changed yet, so
                         // the Apply and Revert buttons are still disabled and Tab goes from the
                         // last page straight to OK.
                         d.focusItem(idNameCheck);
                         for (const step& s : order) {
                             EXPECT_TRUE(hasFocus(d, *s.page, s.id)) << s.id << " (disabled edits are passed)";
                             // The key goes to whichever widget has the focus now, not to the
                             // expected one, so one wrong stop shows up in the steps after it as
                             // well.
                             QTest::keyClick(d.qwidget()->focusWidget(), Qt::Key_Tab);
                         }
                         // Escape in a page is the dialog's "Annuler", Enter its OK.
                         click(dialog.unitPage(), idUnitCheck);
                         typeInto(lineEdit(dialog.unitPage(), idUnitEdit), "kPa");
                         QTest::keyClick(lineEdit(dialog.unitPage(), idUnitEdit), Qt::Key_Return);
                     },
                     modalStart::active));
    // No Apply command was given, so the unit can only have reached the register through the OK
    // that Enter triggered.
    EXPECT_EQ("kPa", text(reg("PC").getAnalogSupplement()->units));
    CDataConfigurationDialog again(&reg("PC"));
    EXPECT_EQ(2, runModal(
                     again,
                     [&](gdialog&) {
                         // The first dialog stored a unit, so this box starts checked and the
                         // click clears it. Escape must then drop that change, which is why the
                         // unit is still kPa below.
                         click(again.unitPage(), idUnitCheck);
                         QTest::keyClick(lineEdit(again.unitPage(), idUnitEdit), Qt::Key_Escape);
                     },
                     modalStart::active));
    EXPECT_EQ("kPa", text(reg("PC").getAnalogSupplement()->units));
}

TEST_F(dataConfigurationDialog, ShowsTheRegistersSettingsOrWhatStandsForThem)
{
    open(station);
    {
        gregister& c = reg("PC");
        // The values are set between taking the data mutex and commitUserData(), and before the
        // dialog is built, so the dialog finds them when it fills its pages. Name and set text
        // stay unset, which puts both checked and unchecked fields in one dialog.
        c.dataMutex.lock();
        c.setSavedOffLogString(gstr("Charlie normal"));
        c.getAnalogSupplement()->setUnits(gstr("bar"));
        c.getAnalogSupplement()->setDecimals(3);
        c.commitUserData();
    }
    CDataConfigurationDialog dialog(&reg("PC"));
    runModal(dialog, [&](gdialog& d) {
        EXPECT_FALSE(checked(d, idNameCheck));
        EXPECT_FALSE(enabled(d, idNameEdit));
        EXPECT_EQ("Charlie", shownText(d, idNameEdit)) << "the title where there is no name";
        gdialog& messages = dialog.messagesPage();
        gstr defined;
        // The expected default comes from the register itself, so the test does not depend on its
        // wording. The argument 1 selects the set state.
        reg("PC").getDefinedLogString(1, defined);
        EXPECT_FALSE(checked(messages, idOnCheck));
        EXPECT_FALSE(enabled(messages, idOnEdit));
        EXPECT_EQ(text(defined), shownText(messages, idOnEdit)) << "the default text for the set state";
        EXPECT_TRUE(checked(messages, idOffCheck));
        EXPECT_TRUE(enabled(messages, idOffEdit));
        EXPECT_EQ("Charlie normal", shownText(messages, idOffEdit));
        EXPECT_TRUE(checked(dialog.unitPage(), idUnitCheck));
        EXPECT_EQ("bar", shownText(dialog.unitPage(), idUnitEdit));
        EXPECT_TRUE(checked(dialog.precisionPage(), idPrecisionCheck));
        EXPECT_EQ("3", shownText(dialog.precisionPage(), idPrecisionEdit));
        // Another register: no unit, no precision.
        list(d)->setCurrentRow(4);
        EXPECT_EQ(&reg("PE"), dialog.currentRegister());
        EXPECT_FALSE(checked(dialog.precisionPage(), idPrecisionCheck));
        EXPECT_FALSE(enabled(dialog.precisionPage(), idPrecisionEdit));
        EXPECT_FALSE(enabled(dialog.precisionPage(), idSpin));
        EXPECT_EQ("0", shownText(dialog.precisionPage(), idPrecisionEdit)) << "0 when not configured";
    });
    // Moving from Charlie to Echo had no pending change to settle, so it must not have raised the
    // question about applying.
    EXPECT_TRUE(answers.questions().empty());
}

TEST_F(dataConfigurationDialog, AppliesEverySettingAndTheRegisterStoresIt)
{
    open(station);
    CDataConfigurationDialog dialog(&reg("PC"));
    EXPECT_EQ(1, runModal(dialog, [&](gdialog& d) {
                  click(d, idNameCheck);
                  EXPECT_TRUE(enabled(d, idNameEdit));
                  EXPECT_TRUE(enabled(d, idApply)) << "the first change enables the buttons";
                  EXPECT_TRUE(enabled(d, idRevert));
                  // The surrounding spaces are deliberate: the comparisons after Apply and after
                  // OK expect them unchanged in the register and in its stored data.
                  typeInto(lineEdit(d, idNameEdit), " Cuve 2 ");
                  gdialog& messages = dialog.messagesPage();
                  click(messages, idOnCheck);
                  typeInto(lineEdit(messages, idOnEdit), "Cuve pleine");
                  click(dialog.unitPage(), idUnitCheck);
                  // The typed text is UTF-8, where the superscript three takes two bytes. The
                  // register is later expected to hold it as the single byte b3.
                  typeInto(lineEdit(dialog.unitPage(), idUnitEdit), "m\xc2\xb3");
                  click(dialog.precisionPage(), idPrecisionCheck);
                  typeInto(lineEdit(dialog.precisionPage(), idPrecisionEdit), "0");
                  d.runCommand(idApply);
                  // After a successful Apply the dialog stays open and counts as unmodified, so
                  // the steps that follow start from the stored values.
                  EXPECT_FALSE(dialog.isModified());
                  EXPECT_FALSE(enabled(d, idApply));
                  EXPECT_FALSE(enabled(d, idRevert));
                  EXPECT_EQ(" Cuve 2 ", text(reg("PC").nameOverride)) << "kept as typed";
                  EXPECT_EQ(0, reg("PC").getAnalogSupplement()->decimals) << "0 decimals is a precision";
                  // Unchecking clears; "Rétablir" shows what the register holds.
                  click(dialog.precisionPage(), idPrecisionCheck);
                  EXPECT_FALSE(enabled(dialog.precisionPage(), idPrecisionEdit));
                  // The register still holds 0 decimals from the Apply above, so reverting must
                  // check the box again rather than leave it cleared.
                  d.runCommand(idRevert);
                  EXPECT_TRUE(checked(dialog.precisionPage(), idPrecisionCheck));
                  EXPECT_FALSE(enabled(d, idApply));
                  // Cleared a second time, now without a revert. Together with the set text below,
                  // it stays pending until OK, so the checks after the dialog prove that OK
                  // applies and that clearing a box removes the value.
                  click(dialog.precisionPage(), idPrecisionCheck);
                  click(messages, idOnCheck);
                  d.runCommand(1);
              }));
    gregister& c = reg("PC");
    EXPECT_EQ(" Cuve 2 ", text(c.nameOverride));
    EXPECT_EQ(" Cuve 2 ", text(settingOf("PC", "Name")));
    EXPECT_TRUE(c.savedOnLogString.isNull());
    EXPECT_TRUE(settingOf("PC", "OnLogString").isNull()) << "unchecked: the stored text goes";
    EXPECT_EQ("m\xb3", text(c.getAnalogSupplement()->units)) << "Windows-1252 in the register";
    EXPECT_EQ("m\xb3", text(settingOf("PC", "Units")));
    // -1 is the value for no configured precision, distinct from the 0 that was applied earlier.
    EXPECT_EQ(-1, c.getAnalogSupplement()->decimals);
    EXPECT_TRUE(answers.questions().empty());
}

TEST_F(dataConfigurationDialog, PolarityAndTheSpinButton)
{
    open(station);
    CDataConfigurationDialog dialog(&reg("PB"));
    runModal(dialog, [&](gdialog& d) {
        click(dialog.polarityPage(), idPolarityCheck);
        EXPECT_TRUE(dialog.isModified());
        // The polarity is applied before the list moves on. Otherwise the change of register would
        // raise a question for which no answer is prepared.
        d.runCommand(idApply);
        // The precision page of Echo: steps within 0 to 32767.
        list(d)->setCurrentRow(4);
        gdialog& precision = dialog.precisionPage();
        click(precision, idPrecisionCheck);
        // Applying the freshly checked box with its 0 gives an unmodified starting state. From
        // here on isModified() tells whether a press on the arrows changed anything.
        d.runCommand(idApply);
        EXPECT_FALSE(dialog.isModified());
        spin(precision, false);
        EXPECT_EQ("0", shownText(precision, idPrecisionEdit)) << "no step below 0";
        EXPECT_FALSE(dialog.isModified());
        spin(precision, true);
        EXPECT_EQ("1", shownText(precision, idPrecisionEdit));
        EXPECT_TRUE(dialog.isModified());
        // Sets the upper limit directly instead of pressing the arrow thousands of times. The next
        // press up must leave 32767 in place, and OK then stores it.
        pasteInto(lineEdit(precision, idPrecisionEdit), "32767");
        spin(precision, true);
        EXPECT_EQ("32767", shownText(precision, idPrecisionEdit)) << "no step above 32767";
        d.runCommand(1);
    });
    // Starts at 0, so the 1 expected below can only come from the stored data.
    int32_t inverted = 0;
    EXPECT_EQ(1, queryRegisterDataNumber(inverted, gstr("PB"), gstr("Inverted")));
    EXPECT_EQ(1, inverted) << "the register stores the inverse polarity";
    EXPECT_EQ(32767, reg("PE").getAnalogSupplement()->decimals);
}

TEST_F(dataConfigurationDialog, ARefusedFieldIsNamedFocusedAndChangesNothing)
{
    open(station);
    // The unit and the message text are each one character over their limits of 20 and 200. The
    // name, at 300, is far over its limit of 80.
    const std::string longName(300, 'N'), longUnit(21, 'u'), longText(201, 't');
    struct row {
        const char* what;
        uint32_t page; // 0 the dialog, 1 messages, 2 unit, 3 precision
        uint32_t check, edit;
        const char* typed;
        bool paste;
        // Holds only the beginning of the message, in Windows-1252. The literals are split after
        // some escapes because a hex escape takes in every hex digit that follows: the c of
        // "cocher" or the 2 of "294" would otherwise become part of the character code.
        const char* message; // null: accepted
    } rows[] = {
        {"an empty name", 0, idNameCheck, idNameEdit, "", false,
         "Veuillez indiquer un nom ou d\xe9"
         "cocher la case \xab\xa0"
         "Configurer nom\xa0\xbb."},
        {"a name of 300 characters", 0, idNameCheck, idNameEdit, longName.c_str(), true,
         "Ce texte a 300 caract\xe8res\xa0; il ne peut pas en avoir plus de 80. Veuillez le raccourcir."},
        {"a set text of 201 characters", 1, idOnCheck, idOnEdit, longText.c_str(), true,
         "Ce texte a 201 caract\xe8res\xa0; il ne peut pas en avoir plus de 200."},
        {"a unit of 21 characters", 2, idUnitCheck, idUnitEdit, longUnit.c_str(), true,
         "Ce texte a 21 caract\xe8res\xa0; il ne peut pas en avoir plus de 20."},
        {"an empty set text", 1, idOnCheck, idOnEdit, "", false, "Veuillez indiquer un message"},
        {"an empty reset text", 1, idOffCheck, idOffEdit, "", false, "Veuillez indiquer un message"},
        {"an empty unit", 2, idUnitCheck, idUnitEdit, "", false, "Veuillez indiquer l'unit\xe9"},
        {"no precision", 3, idPrecisionCheck, idPrecisionEdit, "", false,
         "Veuillez indiquer une pr\xe9"
         "cision entre 0 et 4\xa0"
         "294\xa0"
         "967\xa0"
         "295 d\xe9"},
        {"a precision that is no number", 3, idPrecisionCheck, idPrecisionEdit, "12a", true,
         "Veuillez indiquer une pr\xe9"
         "cision entre 0 et 4\xa0"
         "294\xa0"
         "967\xa0"
         "295 d\xe9"},
        {"the precision that means none", 3, idPrecisionCheck, idPrecisionEdit, "4294967295", false,
         "Veuillez indiquer une pr\xe9"
         "cision entre 0 et 4\xa0"
         "294\xa0"
         "967\xa0"
         "295 d\xe9"},
        {"a precision beyond 32 bits", 3, idPrecisionCheck, idPrecisionEdit, "99999999999", false,
         "Veuillez indiquer une pr\xe9"
         "cision entre 0 et 4\xa0"
         "294\xa0"
         "967\xa0"
         "295 d\xe9"},
        {"a precision above the spin button's range", 3, idPrecisionCheck, idPrecisionEdit, "32768", false,
         "Veuillez indiquer une pr\xe9"
         "cision entre 0 et 32\xa0"
         "767 d\xe9"},
        {"the largest precision", 3, idPrecisionCheck, idPrecisionEdit, "32767", false, nullptr},
    };
    CDataConfigurationDialog dialog(&reg("PC"));
    runModal(
        dialog,
        [&](gdialog& d) {
            // The order must match the page numbers used in the rows: 0 the dialog, 1 messages, 2
            // unit, 3 precision.
            gdialog* pages[] = {&d, &dialog.messagesPage(), &dialog.unitPage(), &dialog.precisionPage()};
            for (const row& r : rows) {
                SCOPED_TRACE(r.what);
                gdialog& page = *pages[r.page];
                // The edit is enabled only while its box is checked, so the box comes first. A box
                // that is already checked must not be clicked, as that would clear it.
                if (!checked(page, r.check))
                    click(page, r.check);
                if (r.paste)
                    pasteInto(lineEdit(page, r.edit), r.typed);
                else
                    typeInto(lineEdit(page, r.edit), r.typed);
                // Moves the focus away from the edit that was just filled. Without this, the later
                // focus check would pass even if the refusal did not move the focus at all.
                d.focusItem(idNameCheck);
                if (r.message)
                    answers.answer(messageAnswer::ok);
                // The list of questions grows over the whole test, so each row compares with the
                // count before its own Apply: one more for a refusal, the same for an accepted
                // value.
                const size_t asked = answers.questions().size();
                d.runCommand(idApply);
                const auto questions = answers.questions();
                ASSERT_EQ(asked + (r.message ? 1 : 0), questions.size());
                // The accepted row has to stay last. It stores 32767, while the checks for a
                // refused row expect the register to have no precision.
                if (!r.message) {
                    EXPECT_FALSE(dialog.isModified());
                    continue;
                }
                // Position 0 means that the message starts with the expected text; what follows it
                // is left open.
                EXPECT_EQ(0u, questions.back().text.find(r.message)) << questions.back().text;
                EXPECT_TRUE(hasFocus(d, page, r.edit)) << "the focus on the faulty field";
                EXPECT_TRUE(dialog.isModified()) << "still modified";
                EXPECT_TRUE(enabled(d, idApply));
                gregister& c = reg("PC");
                EXPECT_TRUE(c.nameOverride.isNull()) << "nothing applied";
                EXPECT_TRUE(c.savedOnLogString.isNull());
                EXPECT_TRUE(c.savedOffLogString.isNull());
                EXPECT_TRUE(c.getAnalogSupplement()->units.isNull());
                EXPECT_EQ(-1, c.getAnalogSupplement()->decimals);
                // Comparing the lengths shows that the whole text is selected: for "12a" both are
                // 3. The rows left out are those with an empty text outside the precision page,
                // where there is nothing to select.
                if (r.edit == idPrecisionEdit || r.paste) {
                    EXPECT_EQ(lineEdit(page, r.edit)->text().size(), lineEdit(page, r.edit)->selectedText().size())
                        << "the refused text is selected";
                }
                // Puts the register's own values back, so the refused field is no longer pending
                // when the next row applies its own.
                d.runCommand(idRevert);
            }
        },
        modalStart::active);
    EXPECT_EQ(32767, reg("PC").getAnalogSupplement()->decimals);
    // Reads the precision a second way, by register name, to show that this function sees the
    // applied value too.
    EXPECT_EQ(32767, getRegisterDecimals(gstr("PC")));
}

TEST_F(dataConfigurationDialog, LeavingAChangedRegisterAsksAndAnnulerDropsWhatWasNotApplied)
{
    open(station);
    CDataConfigurationDialog dialog(&reg("PA"));
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  click(d, idNameCheck);
                  typeInto(lineEdit(d, idNameEdit), "Pompe 1");
                  // Answers are queued before the action that needs them, because the question
                  // comes up and is settled inside setCurrentRow().
                  answers.answer(messageAnswer::cancel);
                  list(d)->setCurrentRow(3);
                  EXPECT_EQ(0, list(d)->currentRow()) << "Cancel keeps the changed register";
                  EXPECT_EQ(&reg("PA"), dialog.currentRegister());
                  EXPECT_TRUE(dialog.isModified()) << "with its change pending";
                  EXPECT_EQ("Pompe 1", shownText(d, idNameEdit));
                  answers.answer(messageAnswer::no);
                  list(d)->setCurrentRow(3);
                  EXPECT_EQ(&reg("PD"), dialog.currentRegister());
                  EXPECT_FALSE(dialog.isModified());
                  EXPECT_TRUE(reg("PA").nameOverride.isNull()) << "No drops the change";
                  // Yes applies; a refused Yes stays.
                  click(d, idNameCheck);
                  // An empty name with its box checked is refused on applying. Two answers are
                  // therefore needed: Yes to the question, then OK to the message that refuses the
                  // name.
                  typeInto(lineEdit(d, idNameEdit), "");
                  answers.answer(messageAnswer::yes);
                  answers.answer(messageAnswer::ok);
                  list(d)->setCurrentRow(0);
                  EXPECT_EQ(3, list(d)->currentRow()) << "the empty name is refused";
                  // The dialog is still on Delta with the box checked, so only the text has to be
                  // replaced before trying again.
                  typeInto(lineEdit(d, idNameEdit), "Vanne");
                  answers.answer(messageAnswer::yes);
                  list(d)->setCurrentRow(0);
                  EXPECT_EQ(&reg("PA"), dialog.currentRegister());
                  EXPECT_EQ("Vanne", text(reg("PD").nameOverride));
                  // "Annuler" asks nothing and drops the change.
                  click(d, idNameCheck);
                  typeInto(lineEdit(d, idNameEdit), "Pompe 2");
                  d.runCommand(2);
              }));
    // Neither "Pompe 1", dropped by No, nor "Pompe 2", dropped by "Annuler", may have reached the
    // register.
    EXPECT_TRUE(reg("PA").nameOverride.isNull());
    const auto questions = answers.questions();
    // Cancel gives one question, No one, the refused Yes two (the question and the message) and
    // the accepted Yes one, which makes five. "Annuler" adds none. Index 2 is therefore the first
    // question about Delta.
    ASSERT_EQ(5u, questions.size());
    // The question uses the title Alpha, since the typed "Pompe 1" was not applied.
    EXPECT_EQ("Appliquer les modifications \xe0 Alpha\xa0?", questions[0].text);
    EXPECT_EQ(messageStyle::yesNoCancel, questions[0].style & messageStyle::buttonsMask);
    EXPECT_EQ("Appliquer les modifications \xe0 Delta\xa0?", questions[2].text);
}

TEST_F(dataConfigurationDialog, AskMaskQuestionsComeWhereTheNameAndTheMaskDisagree)
{
    open(station);
    gregister& f = reg("PF");
    struct row {
        const char* what;
        bool masked;          // before
        bool named;           // the check box when applied
        const char* question; // null: none
        messageAnswer answer;
        bool maskedAfter;
    } rows[] = {
        {"unnamed and unmasked: mask it?", false, false, "Voulez-vous masquer Foxtrot\xa0?", messageAnswer::yes, true},
        {"the same, answered No", false, false, "Voulez-vous masquer Foxtrot\xa0?", messageAnswer::no, false},
        {"named and masked: unmask it?", true, true, "Foxtrot est masqu\xe9. Voulez-vous le d\xe9masquer\xa0?",
         messageAnswer::yes, false},
        {"named and unmasked: nothing", false, true, nullptr, messageAnswer::none, false},
        {"unnamed and masked: nothing", true, false, nullptr, messageAnswer::none, true},
    };
    // The rows share one register, and its name carries over: the third row stores one, so the
    // fourth opens with the box already checked. Changing the order of the rows changes what each
    // of them clicks.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        (new grequestRegisterMask(f, maskStateOf(r.masked), registerNews::quiet))->queue(grequestWait::senderWaits);
        // The request was queued with senderWaits, so the starting mask is expected to be in place
        // by now. The row would prove nothing without it, hence an ASSERT.
        ASSERT_EQ(r.masked, f.operatorMasked != 0);
        const size_t asked = answers.questions().size();
        if (r.question)
            answers.answer(r.answer);
        CDataConfigurationDialog dialog(&f);
        runModal(dialog, [&](gdialog& d) {
            // The change: the name's check box set as the row says.
            if (checked(d, idNameCheck) != r.named) {
                click(d, idNameCheck);
            } else {
                // The box already has the wanted state. Two clicks bring it back there but leave a
                // change behind, so that OK has something to apply and the mask is considered.
                click(d, idNameCheck);
                click(d, idNameCheck);
            }
            d.runCommand(1);
        });
        const auto questions = answers.questions();
        ASSERT_EQ(asked + (r.question ? 1 : 0), questions.size());
        if (r.question) {
            EXPECT_EQ(r.question, questions.back().text);
            // The mask takes the buttons out of the style. This question offers only Yes and No,
            // unlike the one on leaving a register, which also has Cancel.
            EXPECT_EQ(messageStyle::yesNo, questions.back().style & messageStyle::buttonsMask);
        }
        EXPECT_EQ(r.maskedAfter, f.operatorMasked != 0) << "the request ran before the dialog went on";
    }
    // ASK_MASK NO asks nothing.
    CDataConfigurationDialog other(&reg("PD"));
    // The earlier rows have already raised questions, so the test checks that the count stays the
    // same rather than that it is zero.
    const size_t asked = answers.questions().size();
    runModal(other, [&](gdialog& d) {
        click(d, idNameCheck);
        typeInto(lineEdit(d, idNameEdit), "Porte");
        d.runCommand(1);
    });
    EXPECT_EQ(asked, answers.questions().size());
}

TEST_F(dataConfigurationDialog, ClosingTheStationEndsTheDialogFirst)
{
    open(station);
    CDataConfigurationDialog dialog(&reg("PC"));
    // The lambda gives no command of its own. The expected 2 shows that closing the station ends
    // the dialog with the same code as "Annuler", not as OK.
    EXPECT_EQ(2, runModal(dialog, [&](gdialog& d) {
                  // Leaves a change pending, so that the station closes on a modified dialog.
                  click(d, idNameCheck);
                  closeStation();
                  EXPECT_TRUE(d.ended());
                  EXPECT_EQ(nullptr, dialog.currentRegister());
                  // With no current register, the pending click has nowhere to go. The call must
                  // return 1 instead of reaching for a register that belonged to the closed
                  // station.
                  EXPECT_EQ(1, dialog.applyChanges()) << "nothing left to apply";
              }));
    // The result code 2 alone does not tell this ending from "Annuler"; this flag does, and it can
    // still be read after the dialog has ended.
    EXPECT_TRUE(dialog.stationClosed());
}
