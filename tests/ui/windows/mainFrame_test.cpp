/*
 * Drives a real CMainFrame through creation, placement, title, drops, menu commands, timers and
 * shut-down, and checks both what the window shows and what it leaves in the settings. The fixture
 * gives each test its own settings and one simulated screen, but no frame: a test writes the
 * settings it needs first, then calls make(). The station commands are replaced by hooks that note
 * each call in fields of the fixture, so a test sets the operator's answer beforehand and reads
 * the record afterwards. Posted boxes, timers and many window changes take effect only once the
 * test runs the event loop.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "network/gsessionTimer.h"
#include "network/gmainWindowMessages.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "definition/gstationState.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "platform/uithread.h"
#include "screens/gblinkThread.h"
#include "support/fileSizeCeiling.h"
#include "support/qt/uiharness.h"
#include "support/scriptedAnswers.h"
#include "support/remoteStationEntries.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "definition/gsignOnState.h"
#include "definition/gstationFeatures.h"
#include "registers/gregister.h"
#include "ui/dialogs/calibrationDialog.h"
#include "ui/windows/childFrame.h"
#include "ui/windows/communicationPane.h"
#include "ui/windows/mainFrame.h"
#include "support/stationTablesDoor.h"

namespace {
// The section where the frame keeps its placement: PosX, PosY, SizeX, SizeY, MaximizeApp and
// MaximizeDoc. A key is fetched afresh at each use, so none is held across a registryClose().
gregistryKey general() { return gregistryKey::profileSection(gstr("General")); }

// Holds the screen size the placement was saved on (ScreenCX, ScreenCY) and the count of saved
// bars (Bars).
gregistryKey summary() { return gregistryKey::profileSection(gstr("Control Bars\\0000-Summary")); }

// The bytes are taken as they stand, without conversion, so an expected text must be written in
// the encoding of the gstr, for instance \xea for ê.
std::string text(const gstr& s) { return s.c_str(); }

// The menu item of the command, in the menu or one of its pop-ups.
QAction* menuItem(QMenu* menu, uint32_t command)
{
    // Searches depth first. An item that opens a pop-up is only a way down and is never itself the
    // match. Most callers use the result unchecked, so ask only for commands the menu holds.
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = menuItem(a->menu(), command))
                return found;
        } else if (a->data().isValid() && a->data().toUInt() == command) {
            // The command is kept in the action's data. Without the isValid() test an item with no
            // data would convert to 0 and match command 0.
            return a;
        }
    }
    return nullptr;
}

// The texts of the items the menu shows, separators left out.
std::vector<std::string> shownItems(QMenu* menu)
{
    // Disabled items are listed too, and pop-ups are not entered. The texts keep their "&" and the
    // shortcut after the tab, so expected lists must include both.
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            texts.push_back(a->text().toStdString());
    return texts;
}

// A main frame on one 1280 x 1024 screen, in a settings folder of its own, with the station
// commands the application would give it; "the station" is the open flag and its path.
struct mainFrameFixture : ::testing::Test {
    void SetUp() override
    {
        // Drops whatever settings were loaded before, so that what follows is read from the folder
        // of env, which as a member already exists when SetUp runs.
        registryClose();
        setScreensOverride(&screens);
        gstationIsOpen = 0;
        gstationPath::set(gstr());
    }
    void TearDown() override
    {
        // The frame goes first, while its screens, its settings and the hooks' fixture are still
        // in place. The globals reset below would otherwise carry over into the next test.
        frame.reset();
        plog::setDisplay(nullptr);
        setScreensOverride(nullptr);
        gstationIsOpen = 0;
        gstationPath::set(gstr());
        registryClose();
    }
    // Called by the tests and not by SetUp, so that they can write settings before LoadFrame()
    // reads them. To make a second frame, reset the first one beforehand: the assignment would
    // otherwise build the new frame while the old one still exists.
    void make()
    {
        frame = std::make_unique<CMainFrame>();
        CStationCommands hooks;
        hooks.openStationFile = [this](const gstr& path) {
            opened.push_back(path.c_str());
            return 0;
        };
        // Plays the operator's answer to the closing question. The call is noted before
        // whileAsking runs, so a nested question would appear as a second entry in asked. With
        // closeAnswer false it returns 0 and the station stays open.
        hooks.confirmAndCloseStation = [this](int quit) {
            asked.push_back(quit);
            if (whileAsking)
                whileAsking();
            if (!closeAnswer)
                return 0;
            gstationIsOpen = 0;
            return 1;
        };
        // Only asks: unlike confirmAndCloseStation it leaves gstationIsOpen alone, whatever the
        // answer.
        hooks.askToCloseStation = [this](int quit) {
            asked.push_back(quit);
            return closeAnswer;
        };
        hooks.closeStationUnasked = [this] {
            ++unaskedCloses;
            gstationIsOpen = 0;
        };
        frame->setStationCommands(hooks);
        // A failing ASSERT here leaves make() only, not the test that called it.
        ASSERT_TRUE(frame->LoadFrame());
    }
    // Only the path and the flag change: no file is read, so the path need not exist.
    void openStation(const char* path)
    {
        gstationPath::set(gstr(path));
        gstationIsOpen = 1;
    }

    // Declared first, so it is built before the other members and destroyed after them; the frame
    // never outlives its settings folder.
    isolatedEnvironment env;
    // setScreensOverride() is given the address of this vector, which must therefore live until
    // TearDown clears the override.
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::string> opened;
    // One entry for each question put to the operator, holding the quit argument it came with: 1
    // when the application is closing.
    std::vector<int> asked;
    bool closeAnswer = true;
    // Run in the middle of the closing question, to let a test do something while the box would be
    // up.
    std::function<void()> whileAsking;
    int unaskedCloses = 0;
};
}

TEST_F(mainFrameFixture, CreationGivesTheThreeBarsAndRegistersTheFrame)
{
    // No frame may be registered before make(), or the next check could be met by one left over
    // from an earlier test.
    EXPECT_EQ(nullptr, CMainFrame::getMainFrame());
    make();
    EXPECT_EQ(frame.get(), CMainFrame::getMainFrame());
    gstatusBar& status = frame->statusBar();
    EXPECT_EQ(idwStatusBar, status.id());
    ASSERT_EQ(6, status.paneCount());
    // The item ids in pane order. The other checks use the index in this list: 1 is the alarm
    // pane, 2 the communications pane and 3 the user's pane.
    const uint32_t panes[] = {0, 104, 105, 127, 101, 102};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(panes[i], status.itemId(i));
    EXPECT_EQ("Pr\xeat", text(status.paneText(0))) << "the message pane's idle text";
    EXPECT_EQ(4, frame->datePane());
    EXPECT_EQ(5, frame->timePane());

    EXPECT_EQ(59392u, frame->toolBar().id());
    EXPECT_EQ("Barre d'outils", text(frame->toolBar().windowText()));
    EXPECT_EQ(cbrsAlignTop, frame->toolBar().dockStyle()) << "the tool bar docks at the top only";
    EXPECT_EQ(frame->dockBarOf(idwDockBarTop), frame->toolBar().dockBar());
    CMainToolBar& tools = frame->toolBar();
    ASSERT_EQ(18, tools.buttonCount());
    int buttons = 0;
    // buttonWidget() gives null for an item that is not a button, such as a separator or the
    // screen selector's place. Hence 18 items but only 11 buttons.
    for (int i = 0; i < tools.buttonCount(); ++i)
        if (QAbstractButton* b = tools.buttonWidget(i)) {
            ++buttons;
            EXPECT_FALSE(b->icon().isNull()) << "button " << i << " has its image";
        }
    EXPECT_EQ(11, buttons);
    EXPECT_EQ(idScreenSelector, tools.itemId(3));
    EXPECT_EQ(250, tools.itemRect(3).width()) << "the screen selector's place";
    EXPECT_EQ(12, tools.itemRect(2).width());
    EXPECT_EQ("Fen\xeatre de journal", tools.buttonWidget(10)->toolTip().toLatin1().toStdString());
    EXPECT_EQ(113u, frame->logBar().id());
    EXPECT_EQ("Fen\xeatre de journal", text(frame->logBar().windowText()));
    // The style is masked with cbrsAlignAny because only the allowed sides matter here; the log
    // bar may carry other style bits.
    EXPECT_EQ(cbrsAlignBottom, frame->logBar().dockStyle() & cbrsAlignAny) << "the log bar docks at the bottom only";
    EXPECT_EQ(frame->dockBarOf(idwDockBarBottom), frame->logBar().dockBar());
    EXPECT_EQ(static_cast<gmdiClient*>(frame->workbookClient()), frame->mdiClient());

    // Nobody signs on yet and nothing blinks: those panes show nothing; the clock shows.
    status.updatePanes();
    EXPECT_FALSE(status.paneShowsText(1));
    // Any blinking object will do. Its blink is ended again below, before the object leaves scope.
    gqueueObject blinking(nullptr);
    setLinkBlinking(blinking, 1);
    status.updatePanes();
    EXPECT_TRUE(status.paneShowsText(1)) << "ALARME while an indicator blinks";
    EXPECT_EQ("ALARME", text(status.paneText(1)));
    setLinkBlinking(blinking, 0);
    status.updatePanes();
    EXPECT_FALSE(status.paneShowsText(1));
    EXPECT_FALSE(status.paneShowsText(2)) << "no station followed, none open";
    EXPECT_FALSE(status.paneShowsText(3));
    // The pane is sized for "Personne" even while it shows nothing, so an empty pane does not mean
    // a pane of no width.
    EXPECT_EQ(status.textWidth("Personne"), status.paneWidth(3));
    EXPECT_TRUE(status.paneShowsText(4));
    EXPECT_TRUE(status.paneShowsText(5));
    EXPECT_EQ(8u, status.paneText(5).length) << text(status.paneText(5));
    EXPECT_EQ(status.textWidth(status.paneText(5)), status.paneWidth(5));
}

// «DÉFAUT COMM.» while a station this console follows is not linked, or while a linked
// station's values are not all current; a station disconnected on request is left out.
TEST_F(mainFrameFixture, TheCommunicationsPaneShowsWhatIsNotCurrent)
{
    make();
    gstatusBar& status = frame->statusBar();
    // Looked up by its command, so this test does not depend on the order of the panes.
    const int pane = status.commandToIndex(idIndicatorCommunications);
    // Refreshes the panes before reading: the pane shows the state of the last update, so a bare
    // read would give the answer from before the change.
    auto shown = [&] {
        status.updatePanes();
        return status.paneShowsText(pane);
    };
    remoteStationEntries stations;
    gremoteStation* nord = stations.add("Nord", remoteStationEntries::linked);
    EXPECT_FALSE(shown());
    gremoteStation* sud = stations.add("Sud", remoteStationEntries::down);
    EXPECT_TRUE(shown()) << "Sud's computer does not answer";
    // The literal is cut after \xc9 because the F that follows is a hexadecimal digit and would be
    // read as part of the escape.
    EXPECT_EQ("D\xc9"
              "FAUT COMM.",
              text(status.paneText(pane)));
    // Sud is still down here, so the pane clears only because the station is left out of the
    // check.
    sud->link().setStayDisconnected(true);
    EXPECT_FALSE(shown()) << "disconnected on request";

    int32_t undefined = 0;
    // A register of Nord, whose link is up, so that from here on only the state of its value can
    // light the pane.
    gregister* level = stationTables(*nord).registers.crossReferenceElement(gstr("NIVEAU"), undefined);
    level->station = nord;
    level->error = 0;
    EXPECT_FALSE(shown());
    level->error = 1;
    EXPECT_TRUE(shown()) << "a value of Nord is not current";
    // error is still 1, which shows that the operator's mask wins over a value that is not
    // current.
    level->operatorMasked = 1;
    EXPECT_FALSE(shown()) << "masked: shown as masked, not as a value";
}

// A blink that starts on another thread while the frame's thread waits for events: nothing
// else happens, yet "ALARME" shows at the next tick of the frame's clock (every second), and
// goes at the next one once the blink ends.
TEST_F(mainFrameFixture, AlarmShowsAtTheClocksNextTickOnceABlinkStarts)
{
    make();
    gstatusBar& status = frame->statusBar();
    // Calls the timer's handler directly, which gives a tick at a chosen moment without a second
    // of waiting.
    frame->OnTimer(idClockTimer);
    ASSERT_FALSE(status.paneShowsText(1));
    gqueueObject blinking(nullptr);
    for (int on : {1, 0}) {
        // The thread is joined before the tick, so the blink has surely changed by the time the
        // frame looks.
        std::thread([&] { setLinkBlinking(blinking, on); }).join();
        frame->OnTimer(idClockTimer);
        EXPECT_EQ(on == 1, status.paneShowsText(1)) << (on ? "shown" : "gone") << " at the tick";
    }
    // The frame's own clock ticks with nothing else to wake it (the bound only keeps a clock
    // that never ticks from hanging the test).
    for (int on : {1, 0}) {
        // This time OnTimer() is not called by the test: the pane can change only if the frame's
        // own timer runs while waitUntil() handles events.
        std::thread([&] { setLinkBlinking(blinking, on); }).join();
        EXPECT_TRUE(guiThread::current().waitUntil([&] { return status.paneShowsText(1) == (on == 1); }, 30000))
            << (on ? "shown" : "gone");
    }
}

// A full disk keeps the journal's entries out: the message line (in place of «Prêt») and the
// log bar say so for as long as it lasts, from the clock's next tick; the frame reads it
// without waiting for the journal.
TEST_F(mainFrameFixture, TheJournalsNoticeShowsWhileItsEntriesAreLost)
{
    make();
    frame->showWindow(swShow);
    testJournal journal;
    // Gives the journal a first entry that does get written, so that the loss starts from a file
    // already in use.
    plog::write(gstr("avant"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    gstatusBar& status = frame->statusBar();
    CLogBar& bar = frame->logBar();
    auto tick = [&] { frame->OnTimer(idClockTimer); };
    tick();
    EXPECT_EQ("Pr\xEAt", text(status.paneText(0)));
    EXPECT_TRUE(bar.noticeRect().isEmpty());
    // Kept to check that the log window gives up height for the notice and gets exactly the same
    // height back afterwards.
    const grect wholeBar = frame->logWindow().windowRect();

    {
        // The ceiling is the file's present size, so not one byte more can be written. It is
        // lifted at the closing brace, before the tick, which shows that the notice stays until an
        // entry is written again.
        fileSizeCeiling full(journal.text().size());
        plog::write(gstr("perdue"), plogKind::ordinary, plogWindow::shown, plogReach::local);
        // An alarm entry is lost like an ordinary one and counts the same: two writes, so the
        // notice ends in 2.
        plog::write(gstr("perdue aussi"), plogKind::alarmEntered, plogWindow::shown, plogReach::local);
    }
    tick();
    // The literals are cut after \xE9 because the c and e that follow are hexadecimal digits and
    // would join the escape. \xA0 is a no-break space.
    const std::string notice = "Le journal ne peut pas \xEAtre \xE9"
                               "crit (le disque est plein)\xA0; entr\xE9"
                               "es perdues\xA0: 2";
    EXPECT_EQ(notice, text(status.paneText(0)));
    EXPECT_EQ(notice, text(bar.notice()));
    ASSERT_FALSE(bar.noticeRect().isEmpty());
    EXPECT_LT(frame->logWindow().windowRect().height(), wholeBar.height()) << "the log window makes room for it";
    EXPECT_GT(countColour(renderWindow(bar), bar.noticeRect(), rgbColour(255, 0, 0)), 20) << "in the colour of faults";
    // A message given meanwhile waits behind the notice.
    frame->SetMessageString(idsIdleMessage);
    EXPECT_EQ(notice, text(status.paneText(0)));

    // The first entry written after the loss. It clears the notice at the next tick, and the idle
    // text comes back into the message pane.
    plog::write(gstr("de nouveau"), plogKind::ordinary, plogWindow::shown, plogReach::local);
    tick();
    EXPECT_EQ("Pr\xEAt", text(status.paneText(0)));
    EXPECT_TRUE(bar.notice().isEmpty());
    EXPECT_TRUE(bar.noticeRect().isEmpty());
    EXPECT_EQ(wholeBar.height(), frame->logWindow().windowRect().height());
    auto lines = journal.lines();
    // "avant", then a line telling that 2 entries were lost, then "de nouveau". The lost entries
    // leave no other trace, and the line about them comes before the entry that followed.
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[1].find("2 entrées du journal n'ont pas pu être écrites dans le fichier."));
    EXPECT_NE(std::string::npos, lines[2].find(" - de nouveau"));
}

// Each row writes a saved placement, makes a frame and compares the place it takes on the 1280 x
// 1024 screen.
TEST_F(mainFrameFixture, ThePlacementComesBackScaledToTheScreenAndFittedOntoIt)
{
    struct row {
        const char* name;
        int32_t x, y, cx, cy, savedCx, savedCy, maximizeApp;
        bool maximized;
        grect place; // when shown normally at a place of its own
    };
    // In the first row x and width grow by 1280/1024: 100 becomes 125 and 800 becomes 1000, so
    // right is 1125. The heights grow by 1024/768: 50 becomes 67 and 600 becomes 800, so bottom is
    // 867. In the fourth row the window would end at 2800; it moves left until it ends at 1280, so
    // left is 480, and its size is kept.
    const row rows[] = {
        {"saved at 1024 x 768", 100, 50, 800, 600, 1024, 768, 0, false, {125, 67, 1125, 867}},
        {"saved on this screen", 100, 50, 800, 600, 1280, 1024, 0, false, {100, 50, 900, 650}},
        {"wider than the screen", -1, 0, 0, 0, 0, 0, 1, true, {}},
        {"on a monitor that is gone", 2000, 100, 800, 600, 1280, 1024, 0, false, {480, 100, 1280, 700}},
        {"maximised with its normal place", 100, 50, 800, 600, 1280, 1024, 1, true, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        registryClose();
        // Both sections are emptied because a row does not write every value: the third would
        // otherwise inherit the ScreenCX and ScreenCY of the second.
        gregistryKey::profileSection(gstr("General")).deleteKey();
        gregistryKey::profileSection(gstr("Control Bars\\0000-Summary")).deleteKey();
        general().writeInt("PosX", r.x);
        general().writeInt("PosY", r.y);
        general().writeInt("SizeX", r.cx);
        general().writeInt("SizeY", r.cy);
        general().writeInt("MaximizeApp", r.maximizeApp);
        // A savedCx of 0 stands for settings that hold no screen size at all, which differs from a
        // saved size of 0.
        if (r.savedCx) {
            summary().writeInt("ScreenCX", r.savedCx);
            summary().writeInt("ScreenCY", r.savedCy);
        }
        make();
        frame->restorePlacement();
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(r.maximized, frame->isMaximized());
        // The maximised rows leave place empty, and for them only the maximised state is checked.
        if (!r.place.isEmpty()) {
            EXPECT_EQ(r.place, frame->normalPlace());
        }
        frame.reset();
    }
}

// "VirtualScreenX" 2304 on this 1280-pixel screen: maximised, the window is 1024 pixels wider
// than the screen, whether the saved placement or the user maximises it; restored, it goes
// back to its place.
TEST_F(mainFrameFixture, AVirtualScreenWidensTheMaximisedWindow)
{
    // The virtual screen's size is read from the root section, not from "General" where the
    // placement lies.
    gregistryKey root = gregistryKey::profileSection(gstr(""));
    root.writeInt(gstr("VirtualScreenX"), 2304);
    root.writeInt(gstr("VirtualScreenY"), 1024);
    general().writeInt("PosX", 100);
    general().writeInt("PosY", 50);
    general().writeInt("SizeX", 800);
    general().writeInt("SizeY", 600);
    general().writeInt("MaximizeApp", 1);
    make();
    frame->restorePlacement();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(QSize(2304, 1024), frame->qwidget()->size());
    EXPECT_LE(frame->qwidget()->x(), 2) << "from the work area's corner, the desktop's frame aside";
    // The place to go back to is untouched by maximising: 100 + 800 gives right 900, and 50 + 600
    // gives bottom 650.
    EXPECT_EQ((grect{100, 50, 900, 650}), frame->normalPlace());
    EXPECT_EQ(2304, frame->clientRect().width()) << "the frame's layout has the whole width";

    frame->showWindow(swRestore);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(QRect(100, 50, 800, 600), frame->qwidget()->geometry());

    // Goes through Qt and not through the frame's own methods, as when the desktop maximises the
    // window. Several rounds of events let the state change and the resizing that follows it both
    // get through.
    frame->qwidget()->setWindowState(Qt::WindowMaximized);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized()) << "maximised by the user";
    EXPECT_EQ(2304, frame->qwidget()->width());
    // Saved while maximised, so PosX must come from the normal place; the corner of the maximised
    // window would not be 100.
    frame->savePlacement();
    EXPECT_EQ(1, general().readInt(gstr("MaximizeApp"), 0));
    EXPECT_EQ(100, general().readInt(gstr("PosX"), 0)) << "the normal place is kept";

    frame->moveWindow({10, 10, 410, 310});
    EXPECT_FALSE(frame->isMaximized()) << "placed elsewhere: no longer maximised";
}

// A size of 5000 x 3000 is cut to 1280 x 1024, and the corner must move from 200, 100 to the
// screen's own, since a window as large as the screen fits nowhere else.
TEST_F(mainFrameFixture, APlaceLargerThanTheScreenShrinksToIt)
{
    general().writeInt("PosX", 200);
    general().writeInt("PosY", 100);
    general().writeInt("SizeX", 5000);
    general().writeInt("SizeY", 3000);
    make();
    frame->restorePlacement();
    grect place = frame->normalPlace();
    EXPECT_EQ(1280, place.width());
    EXPECT_EQ(1024, place.height());
    EXPECT_LE(place.left, 2) << "the desktop may keep its frame on the screen";
    EXPECT_LE(place.top, 2);
}

// The height of 300 is a usable one, so the width alone, 0 or -1, makes the frame ignore the saved
// place, position included. MaximizeDoc does not depend on the size and is still taken over.
TEST_F(mainFrameFixture, SizesOfNothingOrNoneSavedShowTheWindowWhereItIs)
{
    for (int32_t width : {0, -1}) {
        registryClose();
        general().writeInt("PosX", 10);
        general().writeInt("PosY", 10);
        general().writeInt("SizeX", width);
        general().writeInt("SizeY", 300);
        general().writeInt("MaximizeDoc", 1);
        make();
        grect before = frame->normalPlace();
        frame->restorePlacement();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(frame->isMaximized());
        EXPECT_EQ(before, frame->normalPlace()) << width;
        EXPECT_EQ(1, frame->maximizeChildren);
        frame.reset();
    }
}

TEST_F(mainFrameFixture, CalibrateOpensTheCalibrationDialogForAUserAllowedToWithCalibratableRegisters)
{
    make();
    // Puts the globals back from a destructor, so that it happens whichever way the test is left.
    // The modal hook must go too, since it refers to locals of this test.
    struct restore {
        ~restore()
        {
            gstationHasCalibratable = 0;
            localSecurityLevels().userLevel = userLevelNone;
            gdialog::setModalHook(nullptr);
        }
    } restoreAtEnd;
    // With no station open or nothing to calibrate, the command is disabled and gives no reason. A
    // user without the level still finds it enabled, but with a refusal to show.
    struct row {
        bool open;
        int32_t calibratable;
        int32_t level;
        bool enabled;
        bool refused; // shown, to say that the level lacks
    } rows[] = {
        {false, 1, userLevelAdministrator, false, false},
        {true, 0, userLevelAdministrator, false, false},
        {true, 1, userLevelNone, true, true},
        {true, 1, userLevelAdministrator, true, false},
    };
    for (const row& r : rows) {
        gstationIsOpen = r.open ? 1 : 0;
        gstationHasCalibratable = r.calibratable;
        localSecurityLevels().userLevel = r.level;
        const gcommandUi ui = frame->queryCommand(idCalibrate);
        EXPECT_EQ(r.enabled, ui.enabled) << r.open << r.calibratable << r.level;
        EXPECT_EQ(r.refused, !ui.refusal.isNull()) << r.open << r.calibratable << r.level;
    }
    bool shown = false;
    // Stands in for the operator: notes whether the right dialog came up and ends it at once, so
    // that runCommand() returns instead of waiting for input.
    gdialog::setModalHook([&](gdialog& d) {
        shown = dynamic_cast<CCalibrationDialog*>(&d) != nullptr;
        d.endDialog(2);
    });
    // Relies on the state the last row left behind: station open, something to calibrate,
    // administrator signed on.
    EXPECT_TRUE(frame->runCommand(idCalibrate));
    EXPECT_TRUE(shown);
}

// The title is built from the file name of the station's path, without its folders, then the
// program's name, then the active screen. A maximised screen drops out of it.
TEST_F(mainFrameFixture, TheTitleNamesTheStationAndAScreenThatIsNotMaximised)
{
    make();
    frame->restorePlacement();
    frame->updateTitle();
    EXPECT_EQ("M.O.R.V.I.K.", text(frame->windowText()));
    openStation("/home/op/stations/Nord.stn");
    frame->updateTitle();
    EXPECT_EQ("Nord.stn - M.O.R.V.I.K.", text(frame->windowText()));
    // A local object, so it is destroyed before TearDown destroys the frame it was created in.
    CChildFrame screen;
    ASSERT_TRUE(screen.create(*frame, "Vue générale"));
    QCoreApplication::processEvents();
    EXPECT_EQ("Nord.stn - M.O.R.V.I.K. - Vue générale", text(frame->windowText()));
    screen.sysCommand(scMaximize);
    QCoreApplication::processEvents();
    EXPECT_EQ("Nord.stn - M.O.R.V.I.K.", text(frame->windowText()));
}

// Closed by the operator's close box: the title names what is left.
TEST_F(mainFrameFixture, TheTitleLeavesAScreenOnceItsWindowIsClosed)
{
    make();
    frame->restorePlacement();
    openStation("/home/op/stations/Nord.stn");
    // The window created last is the active one, so the title names "Pompe" first and falls back
    // to the other once that is closed.
    CChildFrame first, second;
    ASSERT_TRUE(first.create(*frame, "Vue générale"));
    ASSERT_TRUE(second.create(*frame, "Pompe"));
    QCoreApplication::processEvents();
    EXPECT_EQ("Nord.stn - M.O.R.V.I.K. - Pompe", text(frame->windowText()));
    second.qwidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ("Nord.stn - M.O.R.V.I.K. - Vue générale", text(frame->windowText()));
    first.qwidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ("Nord.stn - M.O.R.V.I.K.", text(frame->windowText())) << "the only screen closed";
}

// The state passes from one window to the next through maximizeChildren, which follows the last
// maximise or restore.
TEST_F(mainFrameFixture, DocumentWindowsOpenMaximisedWhileTheLastOneWas)
{
    make();
    frame->restorePlacement();
    CChildFrame first;
    ASSERT_TRUE(first.create(*frame, "Un"));
    first.sysCommand(scMaximize);
    QCoreApplication::processEvents();
    EXPECT_EQ(1, frame->maximizeChildren);
    // Destroyed before the second window is made, so that no maximised neighbour is there to
    // explain the result: only the remembered flag is.
    first.destroyWindow();
    CChildFrame second;
    ASSERT_TRUE(second.create(*frame, "Deux"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.isMaximized());
    second.sysCommand(scRestore);
    QCoreApplication::processEvents();
    EXPECT_EQ(0, frame->maximizeChildren);
}

TEST_F(mainFrameFixture, DroppedFilesOpenOneStationAndNoFolder)
{
    make();
    frame->restorePlacement();
    scriptedAnswers answers;
    tempDir dir;
    std::string station = dir.write("Nord.stn", "");
    // Sends the enter event before the drop, as a real drag does. sendEvent() delivers at once, so
    // the data and the events may live on the stack.
    auto drop = [this](const std::vector<std::string>& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame->qwidget(), &enter);
        QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame->qwidget(), &dropped);
    };
    // The answer is queued before the drop because the question is put while the drop is being
    // handled.
    answers.answer(messageAnswer::ok);
    drop({station, dir.write("Sud.stn", "")});
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ("M.O.R.V.I.K. ne peut ouvrir qu'une station \xe0 la fois.", answers.questions()[0].text);
    EXPECT_TRUE(opened.empty());

    drop({station});
    EXPECT_EQ((std::vector<std::string>{station}), opened);

    answers.answer(messageAnswer::ok);
    drop({dir.path()});
    answers.answer(messageAnswer::ok);
    // Called directly with a path of 1 + 300 + 4 = 305 characters, for which no file could be
    // created to drop.
    frame->OnDropFiles({gstr(("/" + std::string(300, 'a') + ".stn").c_str())});
    // One question for the two files, none for the single station, one for the folder and one for
    // the long name.
    ASSERT_EQ(3u, answers.questions().size());
    EXPECT_EQ("Le nom " + dir.path() + " n'est pas un nom de fichier valide.", answers.questions()[1].text);
    EXPECT_NE(std::string::npos, answers.questions()[2].text.find("n'est pas un nom de fichier valide"));
    EXPECT_EQ(1u, opened.size()) << "neither a folder nor an over-long name is opened";
}

// Reads the list of steps without making a frame or running any of them. unregisterFrame comes
// first, so that nothing new is posted to a closing frame; the saving steps come before
// hideWindows, so that they record the windows as the operator left them.
TEST_F(mainFrameFixture, ShutDownRunsItsStepsInOrder)
{
    std::vector<std::string> names;
    for (const CMainFrame::shutDownStep& s : CMainFrame::shutDownSteps())
        names.push_back(s.name);
    EXPECT_EQ(
        (std::vector<std::string>{"unregisterFrame", "disablePalette", "saveImageLibrarySetting", "savePlacement", "saveBarState",
                                  "saveLogBarSizes", "saveNetworkWindowSetting", "hideWindows", "stopBlinkThread"}),
        names);
}

TEST_F(mainFrameFixture, ClosingWithAStationAsksAndCancelSavesNothing)
{
    make();
    frame->restorePlacement();
    openStation("/home/op/stations/Nord.stn");
    closeAnswer = false;
    frame->OnClose();
    EXPECT_EQ((std::vector<int>{1}), asked) << "the question with its quit wording";
    EXPECT_TRUE(frame->exists());
    EXPECT_EQ(frame.get(), CMainFrame::getMainFrame());
    // The default of -1 comes back only if nothing was written, which proves that a cancelled
    // close never reached the saving steps.
    EXPECT_EQ(-1, general().readInt("PosX", -1));
    EXPECT_EQ(0, summary().readInt("Bars", 0));
    EXPECT_EQ(-1, gregistryKey::profileSection(gstr("Control Bars\\0000-Bar3")).readInt("DockedCY", -1));

    // A second close while the question is up is the same close: asked once.
    closeAnswer = true;
    asked.clear();
    // Closes again from inside the question. If that nested close asked too, it would run this
    // function once more, and so on without end.
    whileAsking = [this] { frame->OnClose(); };
    frame->OnClose();
    EXPECT_EQ((std::vector<int>{1}), asked);
    // The CMainFrame object is still held by the fixture; it is its window that no longer exists.
    EXPECT_FALSE(frame->exists());
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_EQ(nullptr, CMainFrame::getMainFrame());
    // A saved position is at least 0 here, so it cannot be mistaken for the default of -1.
    EXPECT_LE(0, general().readInt("PosX", -1));
    EXPECT_EQ(4, summary().readInt("Bars", 0));
    EXPECT_EQ(120, gregistryKey::profileSection(gstr("Control Bars\\0000-Bar3")).readInt("DockedCY", -1));
    // Workers find no frame: their requests are dropped.
    EXPECT_FALSE(postToMainWindow(msgShowMessageBox, 0, 0, std::make_unique<gpayload<gstr>>(gstr("perdu"))));
}

// With gstationIsOpen at 0 the close goes straight to saving, and a second frame then reads the
// bars' state back.
TEST_F(mainFrameFixture, ClosingWithoutAStationAsksNothingAndTheBarStateComesBack)
{
    make();
    frame->restorePlacement();
    frame->FloatControlBar(&frame->logBar(), {400, 300}, cbrsAlignTop);
    frame->RecalcLayout();
    frame->OnClose();
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(frame->exists());
    frame.reset();
    make();
    // restorePlacement() is not called for the second frame, so the bars come back during
    // LoadFrame() alone.
    EXPECT_TRUE(frame->logBar().isFloating());
    EXPECT_EQ(400, frame->logBar().parentFrame()->windowRect().left);
}

TEST_F(mainFrameFixture, AWorkersBoxReachesTheFrameUntilShutDownBegins)
{
    make();
    scriptedAnswers answers;
    answers.answer(messageAnswer::ok);
    logWindowDisplay().postInformationBox(gstr("Le journal est presque plein."));
    // The box is posted, not shown at once, so the loop has to run before the question is there to
    // be counted.
    processEventsFor(20);
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ("Le journal est presque plein.", answers.questions()[0].text);
    frame->shutDown();
    EXPECT_EQ(nullptr, CMainFrame::getMainFrame());
    // Nobody receives it any more: no answer is queued for it and the count of questions must stay
    // at 1.
    logWindowDisplay().postInformationBox(gstr("Le journal est presque plein."));
    processEventsFor(20);
    EXPECT_EQ(1u, answers.questions().size()) << "dropped";
}

TEST_F(mainFrameFixture, TheModelPostsToTheFrameByItsHandleUntilShutDownBegins)
{
    EXPECT_EQ(noWindow, mainWindow());
    make();
    EXPECT_EQ(frame->handle(), mainWindow());
    scriptedAnswers answers;
    answers.answer(messageAnswer::ok);
    // The text travels in a payload whose ownership is handed over with the call, whether the post
    // succeeds or not.
    EXPECT_TRUE(postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | messageStyle::iconStop,
                                 std::make_unique<gpayload<gstr>>(gstr("Erreur de la ligne"))));
    processEventsFor(20);
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ("Erreur de la ligne", answers.questions()[0].text);
    frame->shutDown();
    EXPECT_EQ(noWindow, mainWindow());
    EXPECT_FALSE(postToMainWindow(msgShowMessageBox, 0, 0, std::make_unique<gpayload<gstr>>(gstr("perdu"))));
}

// Destroys the frame without shutDown(). The handle must be withdrawn on this path as well, or a
// later post would go to a window that is gone.
TEST_F(mainFrameFixture, AFrameGoneWithoutItsShutDownLeavesNoHandleToPostTo)
{
    make();
    ASSERT_EQ(frame->handle(), mainWindow());
    frame.reset();
    EXPECT_EQ(noWindow, mainWindow());
}

// The end of a session comes in two steps. queryEnd() puts the question and returns the answer
// without closing anything; end() then tells whether the session really ends, and only end(true)
// closes.
TEST_F(mainFrameFixture, TheEndOfTheSessionClosesTheStationOnlyWhenItReallyEnds)
{
    make();
    frame->restorePlacement();
    openStation("/home/op/stations/Nord.stn");
    closeAnswer = false;
    EXPECT_FALSE(gsessionWatch::queryEnd()) << "the operator keeps the station";
    EXPECT_EQ(1, gstationIsOpen.load());

    closeAnswer = true;
    EXPECT_TRUE(gsessionWatch::queryEnd());
    EXPECT_EQ(1, gstationIsOpen.load()) << "asked only: another program may still call the end off";
    EXPECT_EQ(0, unaskedCloses);
    // The end was called off after the operator had agreed: the frame and the station must both
    // still be there.
    gsessionWatch::end(false);
    EXPECT_TRUE(frame->exists());
    EXPECT_EQ(1, gstationIsOpen.load());

    EXPECT_TRUE(gsessionWatch::queryEnd());
    // The operator has already answered, so the station is closed through closeStationUnasked and
    // no further question is put.
    gsessionWatch::end(true);
    EXPECT_EQ(1, unaskedCloses);
    EXPECT_EQ(0, gstationIsOpen.load());
    EXPECT_FALSE(frame->exists());
    EXPECT_EQ(nullptr, CMainFrame::getMainFrame());
    EXPECT_LE(0, general().readInt("PosX", -1)) << "the window's state was saved";
}

TEST_F(mainFrameFixture, TheLogWindowCommandHidesAndShowsTheLogBar)
{
    make();
    frame->restorePlacement();
    EXPECT_EQ(1, frame->queryCommand(idViewLogWindow).checked);
    ASSERT_TRUE(frame->runCommand(idViewLogWindow));
    // The command asks for the change; the layout done at idle time is run here before the bar's
    // visibility is checked.
    frame->runIdleLayout();
    EXPECT_FALSE(frame->logBar().isBarVisible());
    EXPECT_EQ(0, frame->queryCommand(idViewLogWindow).checked);
    ASSERT_TRUE(frame->runCommand(idViewLogWindow));
    frame->runIdleLayout();
    EXPECT_TRUE(frame->logBar().isBarVisible());
}

TEST_F(mainFrameFixture, TheFileMenuReachesTheStationCommands)
{
    make();
    std::vector<std::string> ran;
    std::vector<gstr> recent;
    // Replaces the hooks make() installed, so the fixture's opened and asked record nothing in
    // this test, and no closing question is set.
    CStationCommands hooks;
    hooks.openStation = [&] { ran.push_back("open"); };
    hooks.closeStation = [&] { ran.push_back("close"); };
    hooks.openRecentStation = [&](int index) { ran.push_back("recent " + std::to_string(index)); };
    // Reads recent at each call, so changing the vector and calling file.update() is enough to
    // change the menu.
    hooks.recentStationCount = [&] { return static_cast<int>(recent.size()); };
    hooks.recentStationPath = [&](int index) { return recent.at(static_cast<size_t>(index)); };
    frame->setStationCommands(hooks);
    frame->restorePlacement();
    frame->RecalcLayout();

    gmenuBar* bar = frame->menuBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(5u, bar->popupCount());
    EXPECT_LE(bar->qmenuBar()->geometry().bottom(), frame->dockBarOf(idwDockBarTop)->windowRect().top)
        << "the menu bar lies above the tool bar";
    gmenu& file = bar->popup(0);
    QMenu* menu = file.qmenu();
    EXPECT_EQ("&Fichier", menu->title().toStdString());
    // Refreshes the texts and the enabled state. It is repeated after each change below, because
    // the items keep what the last update gave them.
    file.update();
    EXPECT_EQ((std::vector<std::string>{"&Fermer fenêtre", "&Ouvrir station...\tCtrl+O", "Fe&rmer station", "&Entrer...",
                                        "&Sortir", "&Mise en page...", "&Imprimer...\tCtrl+P", "&Brancher à...\tCtrl+B",
                                        "Stations à &distance...\tCtrl+D", "Station récente", "&Quitter"}),
              shownItems(menu));
    EXPECT_TRUE(menuItem(menu, 32795)->isEnabled()) << "signing on is always offered";
    EXPECT_FALSE(menuItem(menu, 32796)->isEnabled()) << "nobody to sign off";
    EXPECT_FALSE(menuItem(menu, idCloseStation)->isEnabled()) << "no station is open";
    EXPECT_FALSE(menuItem(menu, idRecentStationFirst)->isEnabled()) << "no station was opened before";

    menuItem(menu, idOpenStation)->trigger();
    // The shortcut must reach the same command as the menu item, hence "open" twice in the record.
    QTest::keyClick(frame->qwidget(), Qt::Key_O, Qt::ControlModifier);
    openStation("/home/op/stations/Nord.stn");
    // Needed before the trigger: Qt ignores trigger() on a disabled action, and this one was
    // disabled while no station was open.
    file.update();
    menuItem(menu, idCloseStation)->trigger();
    EXPECT_EQ((std::vector<std::string>{"open", "open", "close"}), ran);

    // The list takes the placeholder's place; an "&" of a path is shown, not a shortcut.
    recent = {gstr("/home/op/Nord.stn"), gstr("/home/op/R&D/Sud.stn")};
    file.update();
    EXPECT_EQ("&1 /home/op/Nord.stn", menuItem(menu, idRecentStationFirst)->text().toStdString());
    EXPECT_EQ("&2 /home/op/R&&D/Sud.stn", menuItem(menu, idRecentStationFirst + 1)->text().toStdString());
    EXPECT_FALSE(menuItem(menu, idRecentStationFirst + 2)->isVisible());
    ran.clear();
    // The hook gets an index counted from 0, while the label counts from 1: the item shown as 2
    // runs "recent 1".
    menuItem(menu, idRecentStationFirst + 1)->trigger();
    EXPECT_EQ((std::vector<std::string>{"recent 1"}), ran);
    recent.clear();
    file.update();
    EXPECT_EQ("Station récente", menuItem(menu, idRecentStationFirst)->text().toStdString());
    EXPECT_FALSE(menuItem(menu, idRecentStationFirst)->isEnabled());
    EXPECT_FALSE(menuItem(menu, idRecentStationFirst + 1)->isVisible());

    // Quitter closes the window as its close box does: with no station, without a question.
    gstationIsOpen = 0;
    menuItem(menu, idAppExit)->trigger();
    processEventsFor(20);
    EXPECT_FALSE(frame->exists());
    EXPECT_EQ(nullptr, CMainFrame::getMainFrame());
}

namespace {
// A user signed on for a session of 20 ms, who notes on which thread the sign-off came.
struct shortSession : gsessionSignOn {
    gmutex& lock() override { return mutex; }
    bool isSignedOn() override { return signedOn; }
    uint32_t sessionDuration() override { return 20; }
    uint32_t signOnCount() override { return count; }
    void autoSignOff() override
    {
        signedOn = false;
        // Written before signedOff is raised, so a test that has seen the new count can read the
        // thread's id.
        offThread = std::this_thread::get_id();
        ++signedOff;
    }
    gmutex mutex;
    // Atomic because the worker that arms the timer may read it while it belongs to the test's
    // thread.
    std::atomic<bool> signedOn{true};
    uint32_t count = 1;
    std::thread::id offThread;
    std::atomic<int> signedOff{0};
};

}

TEST_F(mainFrameFixture, TheSessionTimerArmedByAWorkerSignsOffOnTheFramesThread)
{
    make();
    shortSession user;
    // The timer keeps only a pointer to this local user, so it is uninstalled at the end of the
    // test, before the user goes.
    gsessionSignOn::install(&user);
    std::thread worker(armSessionTimer);
    // The worker has ended before any event is handled, so a timer living on its thread could
    // never fire.
    worker.join();
    EXPECT_TRUE(processEventsUntil([&] { return user.signedOff == 1; }));
    EXPECT_EQ(std::this_thread::get_id(), user.offThread);

    // Armed on the frame's own thread for the next sign-on.
    user.signedOn = true;
    ++user.count;
    armSessionTimer();
    EXPECT_TRUE(processEventsUntil([&] { return user.signedOff == 2; }));

    frame->shutDown();
    user.signedOn = true;
    armSessionTimer();
    // Waits three times the session of 20 ms, long enough for a timer armed by mistake to show
    // itself.
    processEventsFor(60);
    EXPECT_EQ(2, user.signedOff) << "a frame that is shutting down keeps no timer";
    gsessionSignOn::install(nullptr);
}

// A local user of level 2 is forced out by a sign-on arriving on a worker thread, and is told so
// by a box on the frame's thread.
TEST_F(mainFrameFixture, ABusPortForcingTheLocalUserOutIsToldOnTheFramesThread)
{
    make();
    guser* user = new guser(false);
    user->name = gstr("Marie");
    user->level = 2;
    user->setPassword(gstr("secret"));
    userTable().enter(user);
    ASSERT_EQ(localSignOnResult::signedOn, signOnLocal(gstr("Marie"), gstr("secret")));

    scriptedAnswers answers;
    answers.answer(messageAnswer::ok);
    gbusSignOnPort port(gstr("COM3"), 3);
    std::thread worker([&] { EXPECT_TRUE(signOnSerialBus(gstr("Pupitre"), port)); });
    // The worker finishes before the box is shown, which proves that the sign-on does not wait for
    // the operator to answer it.
    worker.join();
    EXPECT_TRUE(processEventsUntil([&] { return answers.questions().size() == 1; }));
    ASSERT_EQ(1u, answers.questions().size());
    EXPECT_EQ(messageStyle::ok | messageStyle::iconInformation, answers.questions()[0].style);
    EXPECT_EQ("Quelqu'un avec une autorisation sup\xE9rieure vient d'entrer \xE0 partir d'un ordinateur \xE0 distance. "
              "Vous avez \xE9t\xE9 forc\xE9 de sortir.",
              answers.questions()[0].text);
    // The port is a local object, so its sign-on is ended before it goes out of scope. The sign-on
    // state and the user table are global and are cleared for the tests that follow.
    EXPECT_TRUE(signOff(busOwner(), &port));
    frame->shutDown();
    resetSignOn();
    userTable().clearAll();
}
