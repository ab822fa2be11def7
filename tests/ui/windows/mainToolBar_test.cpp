// The tool bar's screen selector on a real main frame: what it lists, what a choice posts,
// the red name of a screen in alarm, Page Down and Page Up round the list, and one picture of
// the main window with the selector open for review.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationState.h"
#include "network/gremoteStation.h"
#include "platform/registry.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "station/gstationSequence.h"
#include "support/keywordLines.h"
#include "support/listedScreens.h"
#include "support/openStationText.h"
#include "support/qt/pixelCount.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/stationLinkDoor.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "ui/controls/ownerComboBox.h"
#include "ui/qt/screens.h"
#include "ui/windows/mainFrame.h"

namespace {
std::vector<std::string> entries(const QComboBox& box)
{
    std::vector<std::string> texts;
    for (int i = 0; i < box.count(); ++i)
        texts.push_back(box.itemText(i).toStdString());
    return texts;
}

// Each test gets its own shown frame, and idScreenSelector is bound to a counter instead of a real
// screen change. A test can therefore tell a list being filled from a choice being made. The
// stations' tables are shared between tests, so TearDown empties them.
struct toolBarFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&displays);
        frame = std::make_unique<CMainFrame>();
        // A fatal failure here skips the test body, but TearDown still runs, so it has to cope
        // with a frame that was never shown.
        ASSERT_TRUE(frame->LoadFrame());
        frame->showWindow(swShowNormal);
        setApplicationMainWindow(frame.get());
        // The handler captures the fixture, so the frame must not outlive it; TearDown destroys
        // the frame explicitly.
        frame->onCommand(idScreenSelector, [this] { ++choices; });
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The global pointer is dropped before the frame it refers to. The frame then goes before
        // the tables are emptied, so no selector is left listing screens that are being deleted,
        // and the display override goes once no window is left.
        setApplicationMainWindow(nullptr);
        frame.reset();
        emptyStationTables();
        setScreensOverride(nullptr);
        registryClose();
    }
    CScreenSelectorCombo& selector() { return *frame->toolBar().selector(); }
    // The commands the frame ran since the last look.
    int takeChoices()
    {
        // A choice posts its command rather than running it at once, so the queue must be emptied
        // before counting. Without this a count would come up short and the rest would spill into
        // the next look.
        QCoreApplication::processEvents();
        int n = choices;
        choices = 0;
        return n;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    isolatedEnvironment env;
    // setScreensOverride is handed the address of this vector, so it must stay alive until
    // TearDown takes the override away.
    std::vector<gscreenInfo> displays{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    std::unique_ptr<CMainFrame> frame;
    int choices = 0;
};
}

TEST(ownerComboBox, DropsDownAsWideAsTheLongestEntryNeeds)
{
    COwnerComboBox box;
    box.measureDropDown();
    EXPECT_EQ(0, box.droppedWidth()) << "an empty box keeps its own width";
    box.addItem(QStringLiteral("Pompe"));
    box.addItem(QStringLiteral("Station de relevage du quai nord"));
    box.measureDropDown();
    QFontMetrics m(box.font());
    // The longest text in the box's own font, plus the width of a vertical scroll bar, plus 5
    // pixels. The shorter "Pompe" has no influence.
    EXPECT_EQ(m.horizontalAdvance(QStringLiteral("Station de relevage du quai nord")) + gwindow::scrollBarSize(sbVert) + 5,
              box.droppedWidth());
}

TEST_F(toolBarFixture, TheSelectorListsTheStationsMenuScreensByTitleElseName)
{
    CMainToolBar& bar = frame->toolBar();
    EXPECT_FALSE(selector().isEnabled());
    EXPECT_EQ(0, bar.screenCount());
    EXPECT_EQ(nullptr, bar.getSelectedScreen());

    gscreen& pumps = listedScreen("POMPES", "Pompes");
    listedScreen("ZVANNES", nullptr); // no title: its name
    // The "NO" keeps this screen out of the menu, so it must be missing from the list below
    // although it has a title.
    listedScreen("DIALOGUE", "Confirmation", "NO");
    gscreen& tanks = listedScreen("CUVES", "Cuves \xe0 eau");
    bar.showStationScreens(&tanks);

    EXPECT_TRUE(selector().isEnabled());
    EXPECT_EQ((std::vector<std::string>{"Cuves \u00e0 eau", "Pompes", "ZVANNES"}), entries(selector()));
    EXPECT_EQ(&tanks, bar.getSelectedScreen());
    EXPECT_EQ(3, bar.screenCount());
    EXPECT_EQ(&pumps, selector().screenAt(1));
    EXPECT_EQ(0, takeChoices()) << "listing is no choice of the user's";

    bar.clearScreens();
    EXPECT_FALSE(selector().isEnabled());
    EXPECT_EQ(0, selector().count());
    EXPECT_EQ(0, bar.screenCount());
}

TEST_F(toolBarFixture, EachChoicePostsTheCommandOnce)
{
    listedScreen("A", "Alpha");
    gscreen& b = listedScreen("B", "Bravo");
    listedScreen("C", "Charlie");
    frame->toolBar().showStationScreens(&b);
    selector().setFocus();

    QTest::keyClick(&selector(), Qt::Key_Down);
    EXPECT_EQ(1, takeChoices());
    EXPECT_EQ("Charlie", selector().currentText().toStdString());
    // From "Charlie" the first Up passes through "Bravo" and the second reaches "Alpha". Both
    // steps count, so two commands are expected although only the last entry stays selected.
    QTest::keyClick(&selector(), Qt::Key_Up);
    QTest::keyClick(&selector(), Qt::Key_Up);
    EXPECT_EQ(2, takeChoices());
    EXPECT_EQ("Alpha", selector().currentText().toStdString());
}

TEST_F(toolBarFixture, PageDownAndPageUpGoRoundTheListAndNeedTwoScreens)
{
    CMainToolBar& bar = frame->toolBar();
    gscreen& a = listedScreen("A", "Alpha");
    gscreen& b = listedScreen("B", "Bravo");
    gscreen& c = listedScreen("C", "Charlie");
    bar.showStationScreens(&c);
    EXPECT_TRUE(frame->queryCommand(idNextScreen).enabled);
    EXPECT_TRUE(frame->queryCommand(idPreviousScreen).enabled);

    // With three entries, next from index 2 wraps to 0; previous from 0 then wraps back to 2, and
    // once more gives 1.
    EXPECT_TRUE(frame->runCommand(idNextScreen));
    EXPECT_EQ(&a, bar.getSelectedScreen()) << "after the last comes the first";
    EXPECT_EQ(1, takeChoices());
    EXPECT_TRUE(frame->runCommand(idPreviousScreen));
    EXPECT_EQ(&c, bar.getSelectedScreen()) << "before the first comes the last";
    EXPECT_TRUE(frame->runCommand(idPreviousScreen));
    EXPECT_EQ(&b, bar.getSelectedScreen());
    EXPECT_EQ(2, takeChoices());

    // The references a, b and c are dead from here on; only the new screen may be used.
    emptyStationTables();
    bar.clearScreens();
    gscreen& only = listedScreen("SEUL", "Seul");
    bar.showStationScreens(&only);
    EXPECT_EQ(1, bar.screenCount());
    EXPECT_FALSE(frame->queryCommand(idNextScreen).enabled);
    EXPECT_FALSE(frame->queryCommand(idPreviousScreen).enabled);
    bar.clearScreens();
    EXPECT_FALSE(frame->queryCommand(idNextScreen).enabled);
    bar.selectNextScreen(); // nothing selected: nothing happens
    EXPECT_EQ(0, takeChoices());
}

TEST_F(toolBarFixture, ALinkedStationsScreensDroppedWithItsLinkAreNeitherDrawnNorChosen)
{
    gremoteStation north;
    north.name = gstr("Nord");
    showStationLinked(north, true);
    north.noteLinkEstablished();
    for (const char* name : {"CARTE", "PLAN"})
        stationTables(north).screens.defineElement(gstr(name), stationTables(north).forwardReferences)->setStation(&north);
    CMainToolBar& bar = frame->toolBar();
    bar.showStationScreens(north.findScreen(gstr("PLAN")));
    ASSERT_EQ((std::vector<std::string>{"CARTE", "PLAN"}), entries(selector()));

    // The link thread drops the station's objects when the link goes, before the frame hears.
    {
        // The lock covers both steps, so a reader that takes it sees either the screens with the
        // link up or no screens with the link down, never the state between.
        gmutexLock hold(stationLockOf(north));
        stationTables(north).screens.deleteAllEntries();
        north.markLinkDown();
    }
    selector().grab(); // paints the entries: they must not be read
    EXPECT_EQ(nullptr, bar.getSelectedScreen());
    EXPECT_EQ(0, takeChoices());
    // The station is a local of this test and goes before TearDown runs, so the selector must let
    // go of its screens here.
    bar.clearScreens();
}

// In the user's collation: a French operator finds "\u00c9t\u00e9" between "Eau" and "Zone", not
// after "Zone" as the bytes would put it.
TEST_F(toolBarFixture, TheSelectorSortsTheScreensInTheUsersCollation)
{
    // The default locale belongs to the whole process. It is set before the list is filled,
    // because the sorting happens then, and put back at the end; the checks between are EXPECTs,
    // so a failed one still reaches that line.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    listedScreen("Z", "Zone");
    gscreen& first = listedScreen("E1", "\xC9t\xE9");
    listedScreen("A", "abc");
    listedScreen("E2", "Eau");
    frame->toolBar().showStationScreens(&first);
    EXPECT_EQ((std::vector<std::string>{"abc", "Eau", "\u00c9t\u00e9", "Zone"}), entries(selector()));
    EXPECT_EQ(&first, frame->toolBar().getSelectedScreen());
    frame->toolBar().clearScreens();
    QLocale::setDefault(QLocale::system());
}

TEST_F(toolBarFixture, TheSelectedNameTurnsRedAtTheNextRefreshAfterAnAlarm)
{
    gscreen& pumps = listedScreen("POMPES", "Pompes");
    alarmIndicator& fault = alarmOn(pumps);
    frame->toolBar().showStationScreens(&pumps);
    CScreenSelectorCombo& box = selector();
    // Leaves out the 20 pixels at the right edge, so that only the part with the name is searched
    // for red.
    const QRect face(0, 0, box.width() - 20, box.height());

    EXPECT_EQ(0, reddishPixels(renderWidget(&box), face));
    // Painting records the state it drew: 0 for plain, 1 for alarm. A refresh that finds a
    // different state sets -1 until the next paint, so the render must come before this check.
    EXPECT_EQ(0, box.lastAlarmState());

    fault.pending = 1;
    box.refreshAlarmColour();
    EXPECT_EQ(-1, box.lastAlarmState()) << "a repaint is due";
    EXPECT_GT(reddishPixels(renderWidget(&box), face), 10);
    EXPECT_EQ(1, box.lastAlarmState());

    box.refreshAlarmColour();
    EXPECT_EQ(1, box.lastAlarmState()) << "no change, no repaint";
    fault.pending = 0;
    box.refreshAlarmColour();
    EXPECT_EQ(0, reddishPixels(renderWidget(&box), face));
}

// The selector outlives the station whose screens it lists: once that station is closed (or a
// new one opened in its place) the idle refresh and a repaint must not read them.
TEST_F(toolBarFixture, TheIdleRefreshLeavesTheScreensOfAClosedStationAlone)
{
    const char station[] = "SCREEN POMPE\n"
                           "    TITLE \"Pompe\"\n"
                           "    BOUNDS 0,0,199,99\n"
                           "    IN_MENU YES\n"
                           "END\n";
    testJournal journal;
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "another station opened" : "station closed");
        ASSERT_TRUE(openStationText(journal, station));
        // Valid only until closeStation; afterwards the test compares against nullptr and never
        // touches it.
        gscreen* pumps = screenTable.findElement(gstr("POMPE"));
        ASSERT_NE(nullptr, pumps);
        frame->toolBar().showStationScreens(pumps);
        CScreenSelectorCombo& box = selector();
        renderWidget(&box);
        ASSERT_EQ(0, box.lastAlarmState()) << "the face was drawn";

        closeStation();
        if (reopened) {
            // The same text gives the new station a screen of the same name, so a match by name is
            // not enough to bring the old selection back.
            ASSERT_TRUE(openStationText(journal, station));
        }
        box.refreshAlarmColour();
        renderWidget(&box);
        EXPECT_EQ(nullptr, frame->toolBar().getSelectedScreen());
        frame->toolBar().clearScreens();
        // In the first pass the station is already closed; only the reopened one is left to close.
        if (gstationIsOpen)
            closeStation();
    }
}

TEST_F(toolBarFixture, PictureOfTheMainWindowWithTheSelectorOpen)
{
    gscreen& pumps = listedScreen("POMPES", "Pompes de relevage");
    listedScreen("CUVES", "Cuves \xe0 eau");
    gscreen& valves = listedScreen("VANNES", nullptr);
    // The alarm is on a screen that is not selected, so the closed face stays plain and the red
    // has to come from the open list.
    alarmOn(valves).pending = 1;
    frame->moveWindow({0, 0, 800, 400});
    frame->toolBar().showStationScreens(&pumps);
    CScreenSelectorCombo& box = selector();
    frame->statusBar().updatePanes();
    box.showPopup();
    QCoreApplication::processEvents();
    QWidget* popup = box.view()->window();
    ASSERT_TRUE(popup->isVisible());

    QImage picture = renderWindow(*frame);
    {
        QPainter p(&picture);
        // The popup is a window of its own and is not part of the frame's picture. Its corner is
        // taken to global coordinates and back into the frame's, so it is drawn where the user
        // would see it.
        const QPoint at = frame->qwidget()->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        popup->render(&p, at);
    }
    box.hidePopup();
    const std::filesystem::path path = testOutputPath("morvik-screen-selector.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string())));
    std::cout << "main window with the screen selector open: " << path.string() << "\n";
    EXPECT_EQ(3, box.count());
    EXPECT_GT(reddishPixels(picture, picture.rect()), 10) << "VANNES in alarm";
}
