// The network window: command 32887 opens and closes it and checks its menu item, its list
// follows the stations, closing it with its close box is remembered as closed at exit and
// "ShowNetwork" reopens it at the next start, and the automatic size command follows its
// state. Three stations (linked with alarms to acknowledge, linked, down) are drawn to a
// picture for review.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gregistryKey.h"
#include "base/gstationPath.h"
#include "base/plog.h"
#include "definition/gstationState.h"
#include "ui/qt/screens.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "support/qt/ownerDrawEntries.h"
#include "support/qt/testOutput.h"
#include "support/qt/uiharness.h"
#include "support/remoteStationEntries.h"
#include "support/tempdir.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/networkWindow.h"
#include "ui/windows/screenView.h"

namespace {
// Builds a fresh key on each call, so no test keeps one across registryClose().
gregistryKey general() { return gregistryKey::profileSection(gstr("General")); }

struct networkWindowFixture : ::testing::Test {
    void SetUp() override
    {
        registryClose();
        setScreensOverride(&screens);
        // This flag lives outside the fixture, so a value left by an earlier test has to be
        // cleared before the frame is built.
        gstationIsOpen = 0;
        frame = std::make_unique<CMainFrame>();
        ASSERT_TRUE(frame->LoadFrame());
        frame->showWindow(swShowNormal);
    }
    void TearDown() override
    {
        // The frame is shut down here only while it is still the main frame, because a test may
        // already have called shutDown() itself, as the one on the state at exit does.
        if (CMainFrame::getMainFrame() == frame.get())
            frame->shutDown();
        frame.reset();
        plog::setDisplay(nullptr);
        setScreensOverride(nullptr);
        registryClose();
    }
    bool checked() { return frame->queryCommand(idNetworkWindowCommand).checked != 0; }
    // Needs an open network window: the pointer is used without a check.
    gcommandUi autoSizeState() { return networkWindow()->queryCommand(idAutoSize); }

    isolatedEnvironment env;
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}};
    // Declared before the frame, so the stations outlive it even if TearDown did not reset it.
    remoteStationEntries stations;
    std::unique_ptr<CMainFrame> frame;
};
}

TEST_F(networkWindowFixture, TheCommandTogglesTheWindowAndItsCheckMark)
{
    EXPECT_FALSE(checked());
    EXPECT_TRUE(frame->queryCommand(idNetworkWindowCommand).enabled);
    ASSERT_TRUE(frame->runCommand(idNetworkWindowCommand));
    CNetworkWindow* window = networkWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(checked());
    EXPECT_EQ(1, isNetworkWindowOpen());
    // The window text is in code page 1252 and the literal in UTF-8, so the text is converted
    // before they are compared.
    EXPECT_EQ("État de stations à distance", cp1252ToUtf8(window->windowText().c_str()));
    EXPECT_EQ((std::vector<std::string>{"(Locale)"}), entries(*window->list())) << "no remote station";
    EXPECT_EQ(window, frame->MDIGetActive());
    // The screens open from the top-left corner: this one keeps clear of their titles.
    EXPECT_EQ(frame->mdiClient()->clientRect().width(), window->windowRect().right);
    EXPECT_EQ(0, window->windowRect().top);

    // The same command is run a second time and must now close the window, clearing the check mark
    // and leaving no active child.
    ASSERT_TRUE(frame->runCommand(idNetworkWindowCommand));
    EXPECT_EQ(nullptr, networkWindow());
    EXPECT_FALSE(checked());
    EXPECT_EQ(nullptr, frame->MDIGetActive());
}

TEST_F(networkWindowFixture, ItsListFollowsTheStationsWhenRefreshed)
{
    // Added before the window opens, so it is listed without a refresh; Sud, added afterwards,
    // appears only after refreshNetworkWindow().
    stations.add("Nord", remoteStationEntries::linked);
    toggleNetworkWindow();
    ASSERT_NE(nullptr, networkWindow());
    CStationListBox& list = *networkWindow()->list();
    EXPECT_EQ((std::vector<std::string>{"(Locale)", "Nord"}), entries(list));
    gremoteStation* sud = stations.add("Sud", remoteStationEntries::down);
    EXPECT_EQ(2, list.entryCount()) << "until refreshed";
    refreshNetworkWindow();
    EXPECT_EQ((std::vector<std::string>{"(Locale)", "Nord", "Sud"}), entries(list));
    // Removing the station does not touch the list by itself in this test's terms: the entry is
    // checked only after the refresh, and the pointer is not used again.
    sud->remove();
    refreshNetworkWindow();
    EXPECT_EQ((std::vector<std::string>{"(Locale)", "Nord"}), entries(list)) << "an ended station goes";
}

TEST_F(networkWindowFixture, ItsStateAtExitIsWhatTheNextStartOpens)
{
    struct row {
        const char* name;
        bool closeBox; // opened, then closed with the frame's close box
        int32_t shown;
    } rows[] = {
        {"left open", false, 1},
        {"closed with its close box", true, 0},
    };
    // Both rows share one frame, so each has to end with the window closed; otherwise the toggle
    // at the top of the next row would close it instead of opening it.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        toggleNetworkWindow();
        ASSERT_NE(nullptr, networkWindow());
        if (r.closeBox) {
            networkWindow()->sysCommand(scClose);
            EXPECT_EQ(nullptr, networkWindow());
            EXPECT_FALSE(checked());
        }
        // Saving does two things: it writes the setting and closes the window. The open state is
        // therefore what gets stored, 1 for the first row and 0 for the second.
        saveNetworkWindowSetting();
        // The default of -1 tells a setting that was never written from a stored 0.
        EXPECT_EQ(r.shown, general().readInt(gstr("ShowNetwork"), -1));
        EXPECT_EQ(nullptr, networkWindow()) << "closed as the frame closes";

        openNetworkWindowAtStart();
        EXPECT_EQ(r.shown, isNetworkWindowOpen());
        // Closes what the first row reopened; the second row stored 0, so nothing was opened and
        // there is nothing to close.
        if (networkWindow())
            toggleNetworkWindow();
    }
    // The frame's own close saves it in its place of the order.
    toggleNetworkWindow();
    // The last row left ShowNetwork at 0, so the 1 read next can only have been written by
    // shutDown().
    frame->shutDown();
    EXPECT_EQ(1, general().readInt(gstr("ShowNetwork"), -1));
    EXPECT_EQ(nullptr, networkWindow());
}

TEST_F(networkWindowFixture, AutomaticSizeFollowsTheWindowsState)
{
    stations.add("Nord", remoteStationEntries::linked);
    toggleNetworkWindow();
    CNetworkWindow* window = networkWindow();
    ASSERT_NE(nullptr, window);
    const gsize wanted = window->wantedClientSize();
    // The list has two entries, (Locale) and Nord, yet the wanted height is that of leastLines
    // entries: a short list does not shrink the window below that minimum.
    EXPECT_EQ(CNetworkWindow::leastLines * window->list()->itemHeight(), wanted.cy) << "room for more than two";
    EXPECT_EQ(wanted.cx, window->clientRect().width()) << "opened at its automatic size";
    EXPECT_EQ(wanted.cy, window->clientRect().height());
    EXPECT_FALSE(autoSizeState().enabled) << "already fitted";

    const grect place = window->windowRect();
    // Left and top stay put while the window grows by 40 and 25, so the client area no longer has
    // the wanted size and the command becomes available.
    window->moveWindow({place.left, place.top, place.right + 40, place.bottom + 25});
    EXPECT_TRUE(autoSizeState().enabled);
    window->runCommand(idAutoSize);
    EXPECT_EQ(wanted.cx, window->clientRect().width());
    EXPECT_EQ(wanted.cy, window->clientRect().height());
    EXPECT_EQ(place.left, window->windowRect().left) << "resized where it is";
    EXPECT_FALSE(autoSizeState().enabled);

    // A maximised window is not at its wanted size either, but the command stays disabled: the
    // window's state counts as well as its size.
    window->sysCommand(scMaximize);
    EXPECT_FALSE(autoSizeState().enabled) << "maximised";
    window->sysCommand(scMinimize);
    EXPECT_TRUE(autoSizeState().enabled) << "minimised";
    // Run on a minimised window, the command has to restore it as well as size it.
    window->runCommand(idAutoSize);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(wanted.cy, window->clientRect().height());
}

TEST_F(networkWindowFixture, ThreeStationsDrawnForReview)
{
    stations.add("Centrale", remoteStationEntries::linkedWithAlarms);
    stations.add("Nord", remoteStationEntries::linked);
    stations.add("Sud", remoteStationEntries::down);
    toggleNetworkWindow();
    ASSERT_NE(nullptr, networkWindow());
    EXPECT_EQ((std::vector<std::string>{"(Locale)", "Centrale", "Nord", "Sud"}), entries(*networkWindow()->list()));
    // Lets pending painting finish before the pictures are taken. They are saved but compared with
    // nothing; the entry texts above are what this test checks.
    processEventsFor(20);
    savePicture(*networkWindow(), "morvik-network-window.png");
    savePicture(*frame, "morvik-network-window-in-frame.png");
}
