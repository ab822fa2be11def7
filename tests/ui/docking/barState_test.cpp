/*
 * Saves the layout of a frame's docked and floating bars, often alters the stored values by hand,
 * loads them again and checks where the bars end up. A state that fits is restored, including the
 * place a floating bar keeps in its dock bar, and one that does not fit must be refused without
 * moving anything. The stored sections are numbered from 0: the top dock bar, the bottom dock bar,
 * the tool bar and the log bar. Layout is partly put off, so settle() has to run after a change
 * before positions are read.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/gregistryKey.h"
#include "ui/qt/screens.h"
#include "ui/qt/toolbar.h"
#include "platform/registry.h"
#include "support/tempdir.h"
#include "ui/docking/dkBarTracker.h"
#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDDIWorkbook.h"
#include "ui/docking/dkDockBar.h"
#include "ui/docking/dkMiniDockFrameWnd.h"

namespace {
const char frameClass[] = "MORVIK_BarStateTestFrame";
const gstr section("Control Bars\\0000");

// The number is the bar's place in the stored list, not its id: the log bar has id 113 and is
// stored under number 3.
gregistryKey barSection(int n)
{
    return gregistryKey::profileSection(gstr(("Control Bars\\0000-Bar" + std::to_string(n)).c_str()));
}

// A workbook shaped as the main window: a tool bar that docks at the top only and a log bar
// that docks at the bottom only, on 1280 x 1024 screens.
struct barStateFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        // The frame is made after this so that it sees the test's screen. The pointer goes to a
        // member, so TearDown takes it back before the member is destroyed.
        setScreensOverride(&screens);
        // The window class outlives a test, so a later test in the same process finds it already
        // registered.
        if (!findWindowClass(frameClass)) {
            gwindowClassInfo info;
            info.name = frameClass;
            info.hasBackground = true;
            registerWindowClass(info);
        }
        ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 600, 400}, nullptr));
        makeSelfFramedToolWindow(frame);
        // Has to come before the bars are docked, since it makes the dock bars they go to.
        frame.EnableDocking(cbrsAlignTop | cbrsAlignBottom);
        ASSERT_TRUE(tool.create(&frame, wsChild | wsVisible | cbrsAlignTop, 59392));
        const uint32_t ids[] = {57650, 57651};
        tool.setButtons(ids, 2);
        tool.EnableDocking(cbrsAlignTop);
        frame.DockControlBar(&tool, 0u, nullptr);
        ASSERT_TRUE(log.Create(&frame, "Fenêtre de journal", 0x10008204, dkInnerMargin, 113));
        log.EnableDocking(cbrsAlignBottom);
        frame.DockControlBar(&log, 0u, nullptr);
        settle();
        top = frame.dockBarOf(idwDockBarTop);
        bottom = frame.dockBarOf(idwDockBarBottom);
    }
    void TearDown() override
    {
        setScreensOverride(nullptr);
        registryClose();
    }
    // Some of the layout waits for idle time and some for Qt's event queue, so the two are run in
    // turn a few times until neither leaves work for the other.
    void settle()
    {
        frame.RecalcLayout();
        for (int i = 0; i < 3; ++i) {
            frame.runIdleLayout();
            QCoreApplication::processEvents();
        }
    }
    // Null while the log bar is docked, because its parent is then not a floating frame. Tests use
    // it both to check that the bar floats and to find where.
    DKMiniDockFrameWnd* floating() { return dynamic_cast<DKMiniDockFrameWnd*>(log.parentFrame()); }

    isolatedEnvironment env;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    // Declared before the bars so that it is destroyed after them.
    DKDDIWorkbook frame;
    gtoolBar tool;
    DKControlBar log;
    gdockBar* top = nullptr;
    gdockBar* bottom = nullptr;
};
}

TEST_F(barStateFixture, DockingIsEnabledOnceAndEachBarKeepsToItsSide)
{
    frame.EnableDocking(cbrsAlignTop | cbrsAlignBottom);
    EXPECT_EQ(top, frame.dockBarOf(idwDockBarTop)) << "no second dock bar";
    // Two dock bars and two bars; a second set of dock bars would raise the count.
    EXPECT_EQ(4u, frame.stateBars().size());
    EXPECT_EQ(top, tool.dockBar());
    EXPECT_EQ(bottom, log.dockBar());
    // A bar whose style names no side, or several, docks on the first side it may use.
    log.setBarStyle((log.barStyle() & ~cbrsAlignAny) | cbrsAlignLeft);
    frame.DockControlBar(&log, 0u, nullptr);
    EXPECT_EQ(bottom, log.dockBar());
    tool.setBarStyle(tool.barStyle() | cbrsAlignAny);
    frame.DockControlBar(&tool, 0u, nullptr);
    EXPECT_EQ(top, tool.dockBar());
}

TEST_F(barStateFixture, TheStateSurvivesASaveAndARestoreAndAFloatedBarReDocksAtItsPlaceholder)
{
    frame.FloatControlBar(&log, {700, 300}, cbrsAlignTop);
    // Hidden but not undocked: after the load the tool bar must still be hidden and still belong
    // to the top dock bar.
    frame.ShowControlBar(&tool, false, false);
    settle();
    ASSERT_NE(nullptr, floating());
    frame.SaveBarState(section);
    gregistryKey summary = gregistryKey::profileSection(gstr("Control Bars\\0000-Summary"));
    EXPECT_EQ(4, summary.readInt(gstr("Bars"), 0));
    EXPECT_EQ(1280, summary.readInt(gstr("ScreenCX"), 0));
    EXPECT_EQ(113, barSection(3).readInt(gstr("BarID"), 0)) << "the log bar's section is the fourth";
    EXPECT_EQ(1, barSection(3).readInt(gstr("Floating"), 0));
    // The floating bar leaves a placeholder in the bottom dock bar, stored as its id plus 0x10000:
    // 113 becomes 65649. That is how a kept place is told from a docked bar.
    EXPECT_EQ(113 + 0x10000, barSection(1).readInt(gstr("Entry0"), 0)) << "its place at the bottom";

    // Put everything back as it was made, then restore.
    log.tracker()->ToggleDocking();
    frame.ShowControlBar(&tool, true, false);
    settle();
    ASSERT_EQ(bottom, log.dockBar());
    ASSERT_TRUE(frame.LoadBarState(section));
    settle();
    ASSERT_NE(nullptr, floating());
    EXPECT_EQ(700, floating()->windowRect().left);
    EXPECT_EQ(300, floating()->windowRect().top);
    EXPECT_FALSE(tool.isBarVisible());
    EXPECT_EQ(top, tool.dockBar());
    EXPECT_GE(bottom->findPlaceholder(113), 0);

    log.tracker()->ToggleDocking();
    settle();
    EXPECT_EQ(bottom, log.dockBar());
    EXPECT_EQ(nullptr, floating());
    // The frame's client area is 400 high, so its lower edge is the line the docked bar must rest
    // on.
    EXPECT_EQ(clientToScreen(frame, gpoint{0, 400}).y, screenRectOf(log).bottom) << "back along the bottom";
}

TEST_F(barStateFixture, AFloatingBarSavedOnAMonitorThatIsGoneComesBackOnAScreen)
{
    frame.FloatControlBar(&log, {700, 300}, cbrsAlignTop);
    settle();
    frame.SaveBarState(section);
    log.tracker()->ToggleDocking();
    settle();
    // Stands for a screen that was to the right of and above the only one left. The window is
    // brought in to the nearest edges: its right side to 1280 and its top to 0.
    barSection(3).writeInt(gstr("FloatX"), 3000);
    barSection(3).writeInt(gstr("FloatY"), -500);
    ASSERT_TRUE(frame.LoadBarState(section));
    settle();
    ASSERT_NE(nullptr, floating());
    grect placed = floating()->windowRect();
    EXPECT_EQ(1280, placed.right);
    EXPECT_EQ(0, placed.top);
}

TEST_F(barStateFixture, AStateThatDoesNotFitTheFrameLeavesTheBarsWhereTheyAre)
{
    struct row {
        const char* name;
        std::function<void()> spoil;
    };
    // Each row damages one thing in a state that was good. In the row with the log bar at the top
    // both ids are known and both entries are present; what is wrong is that each bar sits on a
    // side it may not use.
    const row rows[] = {
        {"no summary", [] { gregistryKey::profileSection(gstr("Control Bars\\0000-Summary")).deleteValue(gstr("Bars")); }},
        {"an unknown bar", [] { barSection(2).writeInt(gstr("BarID"), 4242); }},
        {"a dock bar entry naming an unknown bar", [] { barSection(0).writeInt(gstr("Entry0"), 4242); }},
        {"cut short in a dock bar's entries", [] { barSection(1).deleteValue(gstr("Entry0")); }},
        {"cut short in a bar's section", [] { barSection(3).deleteValue(gstr("Floating")); }},
        {"a section missing", [] { barSection(2).deleteValue(gstr("BarID")); }},
        {"the log bar at the top",
         [] {
             barSection(0).writeInt(gstr("Entry0"), 113);
             barSection(1).writeInt(gstr("Entry0"), 59392);
         }},
        {"a bar docked and floating", [] { barSection(3).writeInt(gstr("Floating"), 1); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Saved anew for each row, so that the values one row spoils are put right before the next
        // one.
        frame.SaveBarState(section);
        r.spoil();
        EXPECT_FALSE(frame.LoadBarState(section));
        settle();
        EXPECT_EQ(top, tool.dockBar());
        EXPECT_EQ(bottom, log.dockBar());
        EXPECT_TRUE(tool.isBarVisible());
        EXPECT_TRUE(log.isBarVisible());
        EXPECT_EQ(0, frame.floatingFrameCount());
    }
}

namespace {
// What a dock bar holds, entry by entry.
std::vector<std::pair<gcontrolBar*, uint32_t>> entriesOf(const gdockBar& dock)
{
    // Copies the entries out, so that a list taken before a load can be compared with the dock bar
    // afterwards.
    std::vector<std::pair<gcontrolBar*, uint32_t>> out;
    for (const gdockEntry& e : dock.entries())
        out.emplace_back(e.bar, e.placeholder);
    return out;
}
}

// The stored state differs from the frame (the log bar floats, the tool bar is hidden) and
// goes wrong only late, so a load that applied part of it before checking would show.
TEST_F(barStateFixture, ARefusedStateThatDiffersFromTheFrameMovesNoBar)
{
    struct row {
        const char* name;
        std::function<void()> spoil;
    };
    const row rows[] = {
        {"the last section names an unknown bar", [] { barSection(3).writeInt(gstr("BarID"), 4242); }},
        {"more bars counted than stored",
         [] { gregistryKey::profileSection(gstr("Control Bars\\0000-Summary")).writeInt(gstr("Bars"), 5); }},
        {"more entries counted than stored",
         [] {
             // The count is raised by one with no entry stored for it, so the reader runs past the
             // last one.
             gregistryKey bottomSection = barSection(1);
             bottomSection.writeInt(gstr("Entries"), bottomSection.readInt(gstr("Entries"), 0) + 1);
         }},
        {"a negative entry count", [] { barSection(0).writeInt(gstr("Entries"), -1); }},
        {"a floating bar without its place", [] { barSection(3).deleteValue(gstr("FloatY")); }},
        {"a bar with two sections", [] { barSection(2).writeInt(gstr("BarID"), 113); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        frame.FloatControlBar(&log, {700, 300}, cbrsAlignTop);
        frame.ShowControlBar(&tool, false, false);
        settle();
        frame.SaveBarState(section);
        // The frame is put back to docked and visible after the save, so that the stored state
        // asks for two changes that must not happen.
        log.tracker()->ToggleDocking();
        frame.ShowControlBar(&tool, true, false);
        settle();
        ASSERT_EQ(bottom, log.dockBar());
        const auto topBefore = entriesOf(*top), bottomBefore = entriesOf(*bottom);
        const grect toolBefore = screenRectOf(tool), logBefore = screenRectOf(log);
        // Where the bar would float next is remembered apart from its present place, so a partly
        // applied load could change it with no bar moving.
        const gpoint mruBefore = log.tracker()->mruFloatPos;

        r.spoil();
        EXPECT_FALSE(frame.LoadBarState(section));
        settle();
        EXPECT_EQ(top, tool.dockBar());
        EXPECT_EQ(bottom, log.dockBar());
        EXPECT_EQ(topBefore, entriesOf(*top));
        EXPECT_EQ(bottomBefore, entriesOf(*bottom));
        EXPECT_EQ(toolBefore, screenRectOf(tool));
        EXPECT_EQ(logBefore, screenRectOf(log));
        EXPECT_TRUE(tool.isBarVisible());
        EXPECT_EQ(0, frame.floatingFrameCount());
        EXPECT_EQ(mruBefore.x, log.tracker()->mruFloatPos.x);
        EXPECT_EQ(mruBefore.y, log.tracker()->mruFloatPos.y);
    }
}

// A state whose count leaves out the log bar's section still names the log bar in the bottom
// dock bar's entries: the bar is docked there once, not kept a second time in a row of its own.
TEST_F(barStateFixture, ABarNamedOnlyByItsDockBarsEntriesIsDockedOnce)
{
    frame.SaveBarState(section);
    // With a count of 3, sections 0 to 2 are read and the log bar's own, number 3, is not.
    gregistryKey::profileSection(gstr("Control Bars\\0000-Summary")).writeInt(gstr("Bars"), 3);
    ASSERT_TRUE(frame.LoadBarState(section));
    settle();
    EXPECT_EQ(bottom, log.dockBar());
    const auto held = entriesOf(*bottom);
    // The 0 stands for an entry that is a docked bar and not a placeholder. A bar docked a second
    // time would give a count of 2.
    EXPECT_EQ(1, std::count(held.begin(), held.end(), std::make_pair(static_cast<gcontrolBar*>(&log), 0u)));
    EXPECT_EQ(1, bottom->dockedCount());
}
