// The preferences sheet on a real main window and journal: the blink rate's track bar and
// its sample, the four general values applied at once and stored in order, the journal's
// limits and their refusals, the journal file switched (or not), the boxes an operator's level
// greys, the sound of each event chosen in the console, and the pictures of the pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/gdateTime.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "drivers/jserialPort.h"
#include "ui/qt/fieldcontrols.h"
#include "ui/qt/screens.h"
#include "ui/qt/slider.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "registers/gsoundEvents.h"
#include "support/qt/dialogItems.h"
#include "support/qt/modalRun.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/recordingSounds.h"
#include "support/scriptedAnswers.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/dialogs/preferencesSheet.h"
#include "ui/dialogs/soundsDialog.h"
#include "ui/windows/mainFrame.h"

namespace {
using general = CGeneralPreferencesPage;
using journalPage = CLogFilePage;
using advanced = CAdvancedPreferencesPage;

// Two places for settings: the journal's size and warning, slow polling and GMT are read back from
// program(), the general choices, the log window's lines and the other two advanced boxes from
// profile().
gregistryKey profile() { return gregistryKey::profileSection(gstr("Settings")); }
gregistryKey program() { return gregistryKey(gstr("Settings")); }

// The names of a key's values, in the order they were first written.
std::vector<std::string> valueNames(const gregistryKey& key)
{
    registryKeyContents contents;
    registryReadKey(key.getRoot(), std::string(key.getPath().c_str()), contents);
    std::vector<std::string> names;
    for (const registryValue& v : contents.values)
        names.push_back(v.name);
    return names;
}

// Does nothing on a disabled button, as a user's click would; the id has to name a button, since
// the cast gives null for anything else.
void click(gdialog& d, uint32_t id) { qobject_cast<QAbstractButton*>(d.item(id))->click(); }
std::string text(gdialog& d, uint32_t id) { return d.itemText(id).c_str(); }
std::string message(int id) { return gstr::loaded(id).c_str(); }

// A shown main window (its log window is the journal page's) over a journal of its own, in a
// settings folder of its own, with message boxes and file choosers answered from a script.
struct preferencesSheet : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        // These values are global to the program and outlive the fixture, so they are kept and put
        // back in TearDown; the blink rate is set to its default at both ends instead.
        savedSlow = isSlowPolling();
        savedGMT = useGMT.load();
        savedLevel = localSecurityLevels().userLevel.load();
        setEventSoundSettings(0, defaultBlinkInterval);
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->RecalcLayout();
        // Set once the window is loaded, so that the pages open as for an administrator; tests of
        // lower levels change it before they run the sheet.
        localSecurityLevels().userLevel = userLevelAdministrator;
    }
    void TearDown() override
    {
        // The window goes first, while the level, the settings and the screens it was made with
        // still stand. The screens override points to a member of this fixture and has to be
        // withdrawn before that member goes.
        frame.reset();
        setSlowPolling(savedSlow);
        useGMT = savedGMT;
        localSecurityLevels().userLevel = savedLevel;
        setEventSoundSettings(0, defaultBlinkInterval);
        setScreensOverride(nullptr);
        registryClose();
    }
    // Runs the sheet; act works on it from inside its loop.
    int64_t run(const std::function<void(CPreferencesSheet&)>& act)
    {
        // A fresh sheet for each run: its pages are filled from the settings as they stand, so a
        // second run in the same test shows what the first one stored. The sheet lives until its
        // loop has ended, and the result is 1 when OK ended it.
        CPreferencesSheet preferences(frame->logWindow(), frame.get());
        return runModal(preferences.sheet, [&](gdialog&) { act(preferences); });
    }

    isolatedEnvironment env;
    testJournal journal;
    scriptedAnswers answers;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
    bool savedSlow = false;
    bool savedGMT = false;
    int32_t savedLevel = userLevelNone;
};
}

TEST(generalPreferencesPage, TheTrackBarCountsStepsOfAHundredMillisecondsFromTheSlowEnd)
{
    struct row {
        uint32_t interval;
        int32_t position;
    };
    // The position is 20 less the whole hundreds of the interval, held within 0 and 19: 1999 has
    // 19 hundreds and gives 1, 150 has one and gives 19, while 10000 is held at 0 and 0 at 19.
    const row rows[] = {{1000, 10}, {100, 19}, {2000, 0}, {150, 19}, {1999, 1}, {10000, 0}, {0, 19}};
    for (const row& r : rows)
        EXPECT_EQ(r.position, general::positionOfInterval(r.interval)) << r.interval;
    // The way back is 2000 less 100 for each step, so position 10 is 1000 ms. The rounding above
    // is not undone: 150 ms becomes position 19 and comes back as 100.
    EXPECT_EQ(100u, general::intervalOfPosition(general::fastestPosition)) << "Haute";
    EXPECT_EQ(2000u, general::intervalOfPosition(general::slowestPosition)) << "Basse";
    EXPECT_EQ(1000u, general::intervalOfPosition(10));
}

TEST_F(preferencesSheet, TheBlinkRateAndTheThreeChoicesApplyAtOnceAndAreStoredInOrder)
{
    setEventSoundSettings(0, 1000);
    // A text where a number is expected is not interpreted: "oui" leaves this box clear and "non"
    // leaves the other checked, which are the defaults of the two.
    ASSERT_TRUE(profile().writeString(gstr("ActivateOnAlarm"), gstr("oui"))) << "of the wrong type: the default";
    ASSERT_TRUE(profile().writeString(gstr("ResizeWindow"), gstr("non")));
    const int64_t result = run([&](CPreferencesSheet& p) {
        ASSERT_EQ(0, p.sheet.activeIndex());
        ASSERT_NE(nullptr, p.general.blinkRate());
        EXPECT_EQ(10, p.general.blinkRate()->pos());
        EXPECT_FALSE(p.general.isChecked(general::idActivateOnAlarm));
        EXPECT_FALSE(p.general.isChecked(general::idUseSpeaker));
        EXPECT_TRUE(p.general.isChecked(general::idResizeWindow));
        EXPECT_FALSE(enabled(p.sheet, gpropertySheet::idApply));

        p.general.blinkRate()->moveTo(general::fastestPosition);
        EXPECT_TRUE(enabled(p.sheet, gpropertySheet::idApply)) << "a move is a change";
        EXPECT_EQ(1000u, getBlinkInterval()) << "nothing before it is applied";
        click(p.general, general::idUseSpeaker);
        click(p.general, general::idActivateOnAlarm);
        click(p.sheet, gpropertySheet::idApply);
        EXPECT_EQ(100u, getBlinkInterval()) << "Haute";
        EXPECT_FALSE(enabled(p.sheet, gpropertySheet::idApply));

        // This second move comes after the Apply and has no effect on its own; OK applies and
        // stores it, so 2000 and not 100 is read back.
        p.general.blinkRate()->moveTo(general::slowestPosition);
        p.sheet.runCommand(1);
    });
    EXPECT_EQ(1, result);
    EXPECT_EQ(2000u, getBlinkInterval()) << "Basse";
    EXPECT_EQ(1, profile().readInt(gstr("UseSpeaker"), -1));
    EXPECT_EQ(2000, profile().readInt(gstr("BlinkInterval"), -1));
    EXPECT_EQ(1, profile().readInt(gstr("ActivateOnAlarm"), -1));
    EXPECT_EQ(1, profile().readInt(gstr("ResizeWindow"), -1));
    // The test itself wrote ActivateOnAlarm first, and a value rewritten keeps its place. With the
    // key deleted the order that is read is the sheet's own, and it also shows that OK writes the
    // four values when nothing was changed.
    registryDeleteKey(profile().getRoot(), profile().getPath().c_str());
    run([&](CPreferencesSheet& p) { p.sheet.runCommand(1); });
    EXPECT_EQ((std::vector<std::string>{"UseSpeaker", "BlinkInterval", "ActivateOnAlarm", "ResizeWindow"}),
              valueNames(profile()));
}

// The keys of every sheet of tabs move between the pages, whichever control has the focus,
// round the ends.
TEST_F(preferencesSheet, CtrlTabAndCtrlPageKeysStepThroughThePages)
{
    run([&](CPreferencesSheet& p) {
        // An active window is needed: without one QApplication::focusWidget() is null, and the
        // keys would go to the sheet and not to the control that has the focus.
        p.sheet.qwidget()->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(3, p.sheet.pageCount());
        ASSERT_EQ(0, p.sheet.activeIndex());
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : p.sheet.qwidget(), key, modifiers);
            QCoreApplication::processEvents();
            return p.sheet.activeIndex();
        };
        // The active page goes from 0 to 1 and 2, then round to 0, back over the end to 2, and
        // down to 1. Each step starts from where the last one left off, so the lines cannot be
        // reordered.
        EXPECT_EQ(1, press(Qt::Key_Tab, Qt::ControlModifier));
        EXPECT_EQ(2, press(Qt::Key_PageDown, Qt::ControlModifier));
        EXPECT_EQ(0, press(Qt::Key_Tab, Qt::ControlModifier)) << "round the end";
        // Qt reports Tab with Shift as a key of its own, Key_Backtab, so going back has to be sent
        // under that name.
        EXPECT_EQ(2, press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
        EXPECT_EQ(1, press(Qt::Key_PageUp, Qt::ControlModifier));
        p.sheet.page(1)->item(journalPage::idLines)->setFocus();
        EXPECT_EQ(2, press(Qt::Key_Tab, Qt::ControlModifier)) << "from inside a page";
        // The keys are let go, so that no later test finds them held.
        QTest::keyRelease(p.sheet.qwidget(), Qt::Key_Shift);
        QTest::keyRelease(p.sheet.qwidget(), Qt::Key_Control);
        p.sheet.runCommand(2);
    });
}

TEST_F(preferencesSheet, CancelLeavesTheBlinkRateAsItWas)
{
    run([&](CPreferencesSheet& p) {
        // Position 3 stands for 1700 ms. The -1 expected below is the default passed to readInt,
        // which shows that no value was written at all.
        p.general.blinkRate()->moveTo(3);
        p.sheet.runCommand(2);
    });
    EXPECT_EQ(1000u, getBlinkInterval());
    EXPECT_EQ(-1, profile().readInt(gstr("BlinkInterval"), -1));
}

// The sample changes its image each time as many ticks of 100 ms have passed as the chosen
// interval holds.
TEST_F(preferencesSheet, TheSampleBlinksAtTheChosenInterval)
{
    run([&](CPreferencesSheet& p) {
        const CImageListPicture& sample = p.general.sample();
        EXPECT_EQ(2, sample.imageCount());
        EXPECT_EQ(0, sample.image());
        for (int32_t position : {10, general::fastestPosition, general::slowestPosition, 15}) {
            p.general.blinkRate()->moveTo(position);
            // Line the sample up with a change first.
            const int32_t before = sample.image();
            // The longest interval is 20 ticks, so 40 are enough to meet a change; the guard ends
            // the loop if the sample has stopped blinking, and the checks below then fail.
            int guard = 0;
            while (sample.image() == before && guard++ < 40)
                p.general.sampleTicked();
            const int32_t ticks = static_cast<int32_t>(general::intervalOfPosition(position) / general::sampleTick);
            for (int round = 0; round < 3; ++round) {
                const int32_t shown = sample.image();
                // A change is due on the last tick of the interval and not before: at 500 ms the
                // image holds for four ticks and changes on the fifth. At 100 ms there is one tick
                // and this loop is empty.
                for (int32_t t = 1; t < ticks; ++t) {
                    p.general.sampleTicked();
                    ASSERT_EQ(shown, sample.image()) << "position " << position << ", tick " << t;
                }
                p.general.sampleTicked();
                ASSERT_NE(shown, sample.image()) << "position " << position;
            }
        }
    });
}

TEST_F(preferencesSheet, JournalLimitsAreRefusedOutsideTheirRanges)
{
    struct row {
        const char* name;
        bool limited;
        const char* size;
        const char* lines;
        int refusal; // 0: accepted
    };
    // 4194303 KB is 4,294,966,272 bytes, the largest whole number of kilobytes that fits in 32
    // bits; one more is 2 to the power 32. The size is judged only while the limit is on, so the
    // last row passes with 99999999.
    const row rows[] = {
        {"the largest size", true, "4194303", "400", 0},
        {"one kilobyte, one line", true, "1", "1", 0},
        {"a size too large", true, "4194304", "400", 41125},
        {"no size", true, "", "100", 41125},
        {"a size of 0", true, "0", "100", 41125},
        {"letters", true, "abc", "100", 41125},
        {"too many lines", true, "2048", "401", 41128},
        {"no lines", true, "2048", "", 41128},
        {"no limit, whatever the size", false, "99999999", "100", 0},
    };
    for (const row& r : rows) {
        if (r.refusal) {
            // Once for OK, once for leaving the page.
            answers.answer(messageAnswer::ok);
            answers.answer(messageAnswer::ok);
        }
        const size_t asked = answers.questions().size();
        bool stayed = false;
        std::string selected;
        run([&](CPreferencesSheet& p) {
            ASSERT_TRUE(p.sheet.setActivePage(1));
            // A click toggles the box, and accepted rows store their choice for the ones that
            // follow, so the state is looked at first and changed only when it differs.
            if (p.journal.isChecked(journalPage::idLimitSize) != r.limited)
                click(p.journal, journalPage::idLimitSize);
            p.journal.setItemText(journalPage::idSize, gstr(r.size));
            p.journal.setItemText(journalPage::idLines, gstr(r.lines));
            p.sheet.runCommand(1);
            stayed = !p.sheet.ended();
            if (stayed) {
                const uint32_t field = r.refusal == 41125 ? journalPage::idSize : journalPage::idLines;
                // A refused value is left selected in full, ready to be typed over; for an empty
                // field the selection is empty too. It is read before the attempt to leave the
                // page, which brings the second message.
                selected = qobject_cast<QLineEdit*>(p.journal.item(field))->selectedText().toStdString();
                EXPECT_FALSE(p.sheet.setActivePage(0)) << r.name << ": the page cannot be left either";
            }
        });
        EXPECT_EQ(r.refusal != 0, stayed) << r.name;
        const auto questions = answers.questions();
        if (r.refusal) {
            ASSERT_GT(questions.size(), asked) << r.name;
            // The entry at asked is the message from OK; a second one follows from leaving the
            // page, so the count is only required to have grown.
            EXPECT_EQ(message(r.refusal), questions[asked].text) << r.name;
            EXPECT_EQ(std::string(r.refusal == 41125 ? r.size : r.lines), selected) << r.name;
        } else {
            EXPECT_EQ(asked, questions.size()) << r.name;
        }
    }
}

TEST_F(preferencesSheet, TheJournalSettingsApplyAtOnce)
{
    // The journal keeps its limit in bytes while the page shows kilobytes: 2048 * 1024 appears as
    // "2048". A limit of 0 stands for none.
    plog::setSizeLimit(2048 * 1024);
    plog::setSizeWarning(false);
    run([&](CPreferencesSheet& p) {
        ASSERT_TRUE(p.sheet.setActivePage(1));
        EXPECT_EQ(journal.path(), text(p.journal, journalPage::idFile));
        EXPECT_TRUE(p.journal.isChecked(journalPage::idLimitSize));
        EXPECT_EQ("2048", text(p.journal, journalPage::idSize));
        EXPECT_EQ(std::to_string(frame->logWindow().getCapacity()), text(p.journal, journalPage::idLines));
        EXPECT_FALSE(enabled(p.sheet, gpropertySheet::idApply)) << "filling the page is no change";

        p.journal.setItemText(journalPage::idSize, gstr("4194303"));
        click(p.journal, journalPage::idSizeWarning);
        p.journal.setItemText(journalPage::idLines, gstr("400"));
        click(p.sheet, gpropertySheet::idApply);
        EXPECT_EQ(4194303u * 1024u, plog::getSizeLimit());
        EXPECT_TRUE(plog::getSizeWarning());
        EXPECT_EQ(400, frame->logWindow().getCapacity());

        // Clearing the limit greys the size, its unit and the warning, but the warning keeps its
        // state: LogSizeWarning is still 1 after OK, and the box is still checked when the page
        // opens again.
        click(p.journal, journalPage::idLimitSize);
        EXPECT_FALSE(enabled(p.journal, journalPage::idSizeWarning));
        EXPECT_FALSE(enabled(p.journal, journalPage::idSize));
        EXPECT_FALSE(enabled(p.journal, journalPage::idSizeUnit));
        EXPECT_TRUE(enabled(p.sheet, gpropertySheet::idApply));
        p.sheet.runCommand(1);
    });
    EXPECT_EQ(0u, plog::getSizeLimit()) << "no limit";
    EXPECT_EQ(0, program().readInt(gstr("LogFileSize"), -1));
    EXPECT_EQ(1, program().readInt(gstr("LogSizeWarning"), -1));
    EXPECT_EQ(400, profile().readInt(gstr("LogWindowSize"), -1));

    // Without a limit the page opens with the size and the warning greyed.
    run([&](CPreferencesSheet& p) {
        ASSERT_TRUE(p.sheet.setActivePage(1));
        EXPECT_FALSE(p.journal.isChecked(journalPage::idLimitSize));
        EXPECT_FALSE(enabled(p.journal, journalPage::idSizeWarning));
        EXPECT_TRUE(p.journal.isChecked(journalPage::idSizeWarning));
        // The spins step within their ranges.
        click(p.journal, journalPage::idLimitSize);
        p.journal.setItemText(journalPage::idLines, gstr("400"));
        QWidget* spin = p.journal.item(journalPage::idLinesSpin);
        // The spin takes a click near its top edge as up and one near its bottom edge as down. At
        // 400, the most lines allowed, up changes nothing and down gives 399.
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 1));
        EXPECT_EQ("400", text(p.journal, journalPage::idLines));
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 2));
        EXPECT_EQ("399", text(p.journal, journalPage::idLines));
    });
}

TEST_F(preferencesSheet, BelowTheJournalLevelOnlyTheLogWindowLinesMayChange)
{
    // One below the level that the journal action needs, so the limit itself is tested. OK must
    // still go through and set the lines, though the rest of the page cannot be edited.
    localSecurityLevels().userLevel = localSecurityLevels().actionLevel(actionLogFile) - 1;
    run([&](CPreferencesSheet& p) {
        ASSERT_TRUE(p.sheet.setActivePage(1));
        for (uint32_t id : {journalPage::idFileLabel, journalPage::idFile, journalPage::idBrowse, journalPage::idLimitSize,
                            journalPage::idSize, journalPage::idSizeUnit, journalPage::idSizeWarning})
            EXPECT_FALSE(enabled(p.journal, id)) << id;
        EXPECT_TRUE(enabled(p.journal, journalPage::idLines));
        EXPECT_TRUE(enabled(p.journal, journalPage::idLinesSpin));
        p.journal.setItemText(journalPage::idLines, gstr("7"));
        p.sheet.runCommand(1);
    });
    EXPECT_EQ(7, frame->logWindow().getCapacity());
}

TEST_F(preferencesSheet, AJournalFileChangeIsImmediateAndCannotBeCancelled)
{
    const std::string other = (std::filesystem::path(env.dir().path()) / "autre journal.log").string();
    // The folder "absent" is not created, so a journal there cannot be opened.
    const std::string unusable = (std::filesystem::path(env.dir().path()) / "absent" / "j.log").string();
    run([&](CPreferencesSheet& p) {
        ASSERT_TRUE(p.sheet.setActivePage(1));
        answers.answerFile(journal.path());
        click(p.journal, journalPage::idBrowse);
        // The caption of button 2 tells whether something has happened that cannot be taken back:
        // it stays "Annuler" after a choice without effect or a failed one and turns to "Fermer"
        // once the journal has moved.
        EXPECT_EQ("Annuler", text(p.sheet, 2)) << "the open journal again changes nothing";

        answers.answerFile(unusable);
        answers.answer(messageAnswer::ok); // the journal says why it cannot open it
        click(p.journal, journalPage::idBrowse);
        EXPECT_EQ(journal.path(), text(p.journal, journalPage::idFile)) << "a file the journal cannot use";
        EXPECT_EQ("Annuler", text(p.sheet, 2));
        EXPECT_TRUE(journalFileSetting().isNull()) << "is not remembered";

        answers.answerFile(other);
        click(p.journal, journalPage::idBrowse);
        EXPECT_EQ(other, text(p.journal, journalPage::idFile));
        EXPECT_EQ("Fermer", text(p.sheet, 2));
        p.sheet.runCommand(2);
    });
    gstr open;
    plog::getFileName(open);
    EXPECT_EQ(other, open.c_str()) << "closing keeps the new journal";
    EXPECT_EQ(other, journalFileSetting().c_str());
}

TEST_F(preferencesSheet, TheAdvancedBoxesFollowTheOperatorsLevel)
{
    struct row {
        const char* name;
        int32_t level;
        bool slowPolling;
        bool universalTime;
    };
    // The level is asked for rather than written as a number, so the rows lie exactly on the limit
    // and one below. Universal time needs more than the diagnostics level; the last two boxes are
    // open to the levels tried here.
    const int32_t diagnostics = localSecurityLevels().actionLevel(actionDiagnostics);
    const row rows[] = {
        {"administrator", userLevelAdministrator, true, true},
        {"at the diagnostics level", diagnostics, true, false},
        {"below it", diagnostics - 1, false, false},
    };
    for (const row& r : rows) {
        localSecurityLevels().userLevel = r.level;
        run([&](CPreferencesSheet& p) {
            ASSERT_TRUE(p.sheet.setActivePage(2));
            EXPECT_EQ(r.slowPolling, enabled(p.advanced, advanced::idSlowPolling)) << r.name;
            EXPECT_EQ(r.universalTime, enabled(p.advanced, advanced::idUseGMT)) << r.name;
            EXPECT_TRUE(enabled(p.advanced, advanced::idRedundantConnect)) << r.name;
            EXPECT_TRUE(enabled(p.advanced, advanced::idShowLocalOnly)) << r.name;
        });
    }
}

TEST_F(preferencesSheet, TheAdvancedChoicesApplyAtOnce)
{
    // The two start values are opposite, so the clicks turn one on and the other off; a page that
    // stored 1 whatever the box showed would be caught.
    setSlowPolling(false);
    useGMT = true;
    run([&](CPreferencesSheet& p) {
        ASSERT_TRUE(p.sheet.setActivePage(2));
        EXPECT_FALSE(p.advanced.isChecked(advanced::idSlowPolling));
        EXPECT_TRUE(p.advanced.isChecked(advanced::idUseGMT));
        for (uint32_t id : {advanced::idSlowPolling, advanced::idUseGMT, advanced::idRedundantConnect, advanced::idShowLocalOnly})
            click(p.advanced, id);
        p.sheet.runCommand(1);
    });
    EXPECT_TRUE(isSlowPolling());
    EXPECT_FALSE(useGMT.load());
    EXPECT_EQ(1, program().readInt(gstr("SlowPolling"), -1));
    EXPECT_EQ(0, program().readInt(gstr("UseGMT"), -1));
    EXPECT_EQ(1, profile().readInt(gstr("RedundantConnect"), -1));
    EXPECT_EQ(1, profile().readInt(gstr("ShowLocalOnly"), -1));
}

// "Sons..." lists the six events in the console itself: each event's file is chosen, tried and
// dropped there, and OK stores what changed in the settings the events read; Cancel nothing.
TEST_F(preferencesSheet, SoundsChoosesEachEventsFileInTheConsole)
{
    using sounds = CSoundsDialog;
    recordingSounds heard;
    const std::filesystem::path dir = env.dir().path();
    const std::string alarm = (dir / "alarme.wav").string();
    const std::string lost = (dir / "réseau perdu.ogg").string();
    // The file is the unnamed value of the event's key. A missing value gives "(none)", which
    // keeps it apart from an empty one, and the stored Windows-1252 text is turned into UTF-8 to
    // compare with the paths.
    auto stored = [](int32_t event) {
        gstr file;
        return gregistryKey::atPath(soundEventKeyPath(event), registryHive::user).queryString(gstr(""), file)
                   ? cp1252ToUtf8(file.c_str())
                   : std::string("(none)");
    };
    ASSERT_TRUE(gregistryKey::atPath(soundEventKeyPath(soundTimeout), registryHive::user)
                    .writeString(gstr(""), gstr("/sons/ancien.wav")));
    // The sounds dialog, run from the page's button inside the sheet's loop.
    auto withSounds = [&](CPreferencesSheet& p, const std::function<void(gdialog&)>& act) {
        // The sounds dialog runs in a loop inside the sheet's loop, and there is one hook for
        // both. The hook found here is therefore set aside and put back after the click. A dialog
        // that act leaves open is cancelled, since the click returns only when it has ended.
        gdialog::modalHook sheetHook = gdialog::setModalHook(nullptr);
        gdialog::setModalHook([&](gdialog& d) {
            act(d);
            if (!d.ended())
                d.runCommand(2);
        });
        click(p.general, general::idSounds);
        gdialog::setModalHook(sheetHook);
    };
    // The operator picks the event, as a click does.
    auto select = [](gdialog& d, int32_t event) { qobject_cast<QListWidget*>(d.item(sounds::idEvents))->setCurrentRow(event); };
    run([&](CPreferencesSheet& p) {
        withSounds(p, [&](gdialog& d) {
            ASSERT_EQ(soundEventCount, listCount(d.item(sounds::idEvents)));
            EXPECT_EQ(message(145), listText(d.item(sounds::idEvents), 0).c_str());
            EXPECT_EQ("", text(d, sounds::idFile));
            EXPECT_FALSE(enabled(d, sounds::idPlay)) << "nothing to play without a file";
            EXPECT_FALSE(enabled(d, sounds::idNone));
            // No event is selected first: the list opens on the first one, the alarm, so this file
            // goes to it.
            answers.answerFile(alarm);
            click(d, sounds::idBrowse);
            EXPECT_EQ(alarm, cp1252ToUtf8(text(d, sounds::idFile)));
            EXPECT_TRUE(enabled(d, sounds::idPlay));
            click(d, sounds::idPlay);
            select(d, soundLoseConnection);
            answers.answerFile(utf8ToCp1252(lost));
            click(d, sounds::idBrowse);
            select(d, soundTimeout);
            EXPECT_EQ("/sons/ancien.wav", text(d, sounds::idFile));
            click(d, sounds::idNone);
            EXPECT_EQ("", text(d, sounds::idFile));
            d.runCommand(1);
        });
        withSounds(p, [&](gdialog& d) {
            // Cancel keeps what is stored.
            answers.answerFile((dir / "autre.wav").string());
            click(d, sounds::idBrowse);
        });
    });
    EXPECT_EQ(alarm, stored(soundAlarm));
    EXPECT_EQ(lost, stored(soundLoseConnection));
    EXPECT_EQ("(none)", stored(soundTimeout)) << "\"Aucun\" drops the file";
    EXPECT_EQ("(none)", stored(soundConnect));
    EXPECT_EQ(std::vector<std::string>{"play " + alarm}, heard.snapshot());
    const auto questions = answers.questions();
    // Three file choosers: the alarm, the lost connection and the one whose dialog was cancelled.
    // None of the choices brought a message box.
    ASSERT_EQ(3u, questions.size());
    EXPECT_EQ(utf8ToCp1252("Choisir le son de «\u00a0Alarme\u00a0»"), questions[0].text);
    EXPECT_EQ(message(41152), questions[0].file.filter);
    EXPECT_FALSE(questions[0].file.executables);

    // A file that nothing can play says so.
    heard.playable = false;
    // The alarm's file was stored by the first run, so Play is enabled as soon as the dialog
    // opens; the failure adds the fourth question.
    run([&](CPreferencesSheet& p) {
        withSounds(p, [&](gdialog& d) {
            answers.answer(messageAnswer::ok);
            click(d, sounds::idPlay);
        });
    });
    ASSERT_EQ(4u, answers.questions().size());
    EXPECT_NE(std::string::npos, answers.questions()[3].text.find(utf8ToCp1252("n'a pas pu être joué")));
}

TEST_F(preferencesSheet, Pictures)
{
    plog::setSizeLimit(2048 * 1024);
    run([&](CPreferencesSheet& p) {
        savePicture(p.sheet, "morvik-preferences-general-265.png");
        ASSERT_TRUE(p.sheet.setActivePage(1));
        savePicture(p.sheet, "morvik-preferences-journal-263.png");
        ASSERT_TRUE(p.sheet.setActivePage(2));
        savePicture(p.sheet, "morvik-preferences-advanced-1549.png");
        ASSERT_TRUE(p.sheet.setActivePage(0));
        // The hook found at this point is kept and put back after the click. The one set here has
        // to end the sounds dialog itself, or the click would not return.
        gdialog::modalHook sheetHook = gdialog::setModalHook([](gdialog& d) {
            savePicture(d, "morvik-sounds-1570.png");
            d.runCommand(2);
        });
        click(p.general, general::idSounds);
        gdialog::setModalHook(sheetHook);
    });
}
