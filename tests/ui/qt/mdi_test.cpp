/*
 * Drives a real frame window and its document windows through menu commands, system commands and
 * Qt's own calls, then checks places, title, activation and command state. Each test starts from
 * an empty 600 x 400 document area, opens children through the fixture, and compares window
 * rectangles with literal coordinates or with each other. Pending Qt events are run after many of
 * the steps, so that the changes they carry have arrived before the result is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "ui/qt/mdi.h"
#include "support/qt/uiharness.h"

namespace {
const char frameClass[] = "MORVIK_MdiTestFrame";

// Notes what the frame tells a document window. System commands still go on to the base class, so
// the window really changes state; activations are only noted.
class recordingChild : public gmdiChildWnd {
public:
    void OnSysCommand(uint32_t command) override
    {
        // The low four bits are dropped because Windows keeps them for its own use in a system
        // command: 0xF012 is recorded as 0xF010, which compares equal to the plain command.
        commands.push_back(command & 0xFFF0);
        gmdiChildWnd::OnSysCommand(command);
    }
    void OnMDIActivate(bool active) override { activations.push_back(active); }
    std::vector<uint32_t> commands;
    std::vector<bool> activations;
};

// A shown 600 x 400 frame whose document area fills it.
struct mdiFixture : ::testing::Test {
    void SetUp() override
    {
        // SetUp runs before each test while registered classes outlast one, so the class is
        // registered by the first test that needs it.
        if (!findWindowClass(frameClass)) {
            gwindowClassInfo info;
            info.name = frameClass;
            info.hasBackground = true;
            registerWindowClass(info);
        }
        ASSERT_TRUE(frame.create(frameClass, "Cadre", wsVisible | fwsAddToTitle, {0, 0, 600, 400}, nullptr));
        // Gives the document area its size. The tests' coordinates rest on exactly 600 x 400,
        // hence the ASSERT that stops a test before it compares places.
        frame.RecalcLayout();
        ASSERT_EQ((grect{0, 0, 600, 400}), frame.mdiClient()->windowRect());
    }
    // Opens a window on top of the others and runs the pending events, so it is the active one on
    // return. The check is an EXPECT because ASSERT needs a function returning void.
    recordingChild& open(const char* title, uint32_t extra = 0)
    {
        children.push_back(std::make_unique<recordingChild>());
        recordingChild& c = *children.back();
        EXPECT_TRUE(c.create(frame, title, wsChild | wsVisible | wsOverlappedWindow | extra, {0, 0, 200, 150}));
        QCoreApplication::processEvents();
        return c;
    }
    gmdiFrameWindow frame;
    // Held by pointer so that the references open() returns stay valid while the vector grows.
    // Declared after the frame, the children are destroyed before it.
    std::vector<std::unique_ptr<recordingChild>> children;
};
}

// Every document window shows the same blank icon: the toolkit keeps the pixmaps it draws of
// an icon in a cache of its own, which icons of their own filled by one entry for every screen
// a station ever opened (1.6 KB a station switch, up to some 17 MB).
TEST_F(mdiFixture, EveryDocumentWindowSharesOneBlankIcon)
{
    // Only the key is kept: the first window is gone before the second opens, so the icon has to
    // outlive the windows showing it.
    const qint64 first = open("Un").subWindow()->windowIcon().cacheKey();
    children.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(first, open("Deux").subWindow()->windowIcon().cacheKey());
    EXPECT_EQ(first, open("Trois").subWindow()->windowIcon().cacheKey());
}

TEST_F(mdiFixture, TilingSharesTheAreaTheActiveWindowFirst)
{
    struct row {
        const char* name;
        bool horizontal;
        int windows;
        std::vector<grect> places; // the active window's first, then down the stack
    };
    // Five windows make two groups, 5 / 2 = 2 in the first and the remaining 3 in the second.
    // Uneven shares are cut at i * 400 / 3, that is 133, 266 and 400, so the last window takes the
    // spare pixel and no gap is left.
    const row rows[] = {
        {"two wide, one above the other", true, 2, {{0, 0, 600, 200}, {0, 200, 600, 400}}},
        {"two tall, side by side", false, 2, {{0, 0, 300, 400}, {300, 0, 600, 400}}},
        {"three side by side", false, 3, {{0, 0, 200, 400}, {200, 0, 400, 400}, {400, 0, 600, 400}}},
        {"five in two rows, the second with three",
         false,
         5,
         {{0, 0, 300, 200}, {300, 0, 600, 200}, {0, 200, 200, 400}, {200, 200, 400, 400}, {400, 200, 600, 400}}},
        {"five in two columns, the second with three",
         true,
         5,
         {{0, 0, 300, 200}, {0, 200, 300, 400}, {300, 0, 600, 133}, {300, 133, 600, 266}, {300, 266, 600, 400}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The previous row's windows must go first, or they would be tiled along with this row's.
        children.clear();
        for (int i = 0; i < r.windows; ++i)
            open(("Fenêtre " + std::to_string(i)).c_str());
        children.back()->sysCommand(scMaximize); // tiling restores it
        ASSERT_TRUE(frame.runCommand(r.horizontal ? idWindowTileHorz : idWindowTileVert));
        for (int i = 0; i < r.windows; ++i) {
            // The last window opened is the active one and takes the first place: with five
            // windows, place 0 belongs to children[4] and place 4 to children[0].
            recordingChild& c = *children[static_cast<size_t>(r.windows - 1 - i)];
            EXPECT_FALSE(c.isMaximized());
            EXPECT_EQ(r.places[static_cast<size_t>(i)], c.windowRect()) << "window " << i;
        }
    }
}

TEST_F(mdiFixture, CascadeStepsEachWindowByACaptionAndKeepsMinimisedOnesInTheirRow)
{
    recordingChild& a = open("A");
    recordingChild& b = open("B");
    recordingChild& c = open("C");
    recordingChild& icon = open("D");
    icon.sysCommand(scMinimize);
    // Raising B makes the order from the bottom A, C, B, which is the order of the steps checked
    // below.
    frame.MDIActivate(b);
    ASSERT_TRUE(frame.runCommand(idWindowCascade));
    QCoreApplication::processEvents();
    grect ra = a.windowRect(), rb = b.windowRect(), rc = c.windowRect();
    // Measured from the first two windows rather than written down, as the caption's height
    // depends on the style in use.
    int32_t step = rc.left - ra.left;
    EXPECT_GT(step, 0);
    EXPECT_EQ(ra.width(), rb.width());
    EXPECT_EQ(ra.height(), rc.height());
    EXPECT_EQ(ra.top + step, rc.top) << "each one caption lower";
    EXPECT_EQ(rc.left + step, rb.left) << "the active one was raised last";
    EXPECT_EQ(&b, frame.MDIGetActive());
    EXPECT_TRUE(icon.isMinimized());
    EXPECT_EQ(400, icon.windowRect().bottom) << "minimised windows stay along the bottom";
    EXPECT_LE(rb.bottom, icon.windowRect().top);
}

TEST_F(mdiFixture, ArrangeIconsLinesMinimisedWindowsUpAlongTheBottom)
{
    recordingChild& a = open("A");
    recordingChild& b = open("B");
    open("C");
    a.sysCommand(scMinimize);
    b.sysCommand(scMinimize);
    // Pulls A out of the bottom row, so the command has something to put back; B is then expected
    // directly to its right.
    a.subWindow()->move(300, 20);
    ASSERT_TRUE(frame.runCommand(idWindowArrange));
    EXPECT_EQ(0, a.windowRect().left);
    EXPECT_EQ(400, a.windowRect().bottom);
    EXPECT_EQ(a.windowRect().right, b.windowRect().left);
    EXPECT_EQ(400, b.windowRect().bottom);
}

TEST_F(mdiFixture, TheWindowCommandsNeedAnActiveWindowAndCloseClosesIt)
{
    for (uint32_t id : {idWindowCascade, idWindowTileHorz, idWindowTileVert, idWindowArrange, idFileClose})
        EXPECT_FALSE(frame.queryCommand(id).enabled) << id;
    open("A");
    recordingChild& b = open("B");
    EXPECT_TRUE(frame.queryCommand(idFileClose).enabled);
    ASSERT_TRUE(frame.runCommand(idFileClose));
    QCoreApplication::processEvents();
    // The recordingChild still belongs to the fixture after its window is closed, so asking it is
    // valid.
    EXPECT_FALSE(b.exists());
    EXPECT_EQ(1u, frame.mdiClient()->children().size());
}

TEST_F(mdiFixture, TheTitleFollowsTheActiveWindowUnlessItIsMaximised)
{
    EXPECT_EQ("Cadre", std::string(frame.windowText().c_str()));
    recordingChild& a = open("Écran A");
    EXPECT_EQ("Cadre - Écran A", std::string(frame.windowText().c_str()));
    recordingChild& b = open("Écran B");
    EXPECT_EQ("Cadre - Écran B", std::string(frame.windowText().c_str()));
    b.sysCommand(scMaximize);
    QCoreApplication::processEvents();
    EXPECT_EQ("Cadre", std::string(frame.windowText().c_str()));
    // B is restored before A is activated, so the title is not held back by a maximised window.
    b.sysCommand(scRestore);
    frame.MDIActivate(a);
    QCoreApplication::processEvents();
    EXPECT_EQ("Cadre - Écran A", std::string(frame.windowText().c_str()));
    // No events are run after this: the frame's title has to change within the call itself.
    a.setWindowText("Écran A2");
    EXPECT_EQ("Cadre - Écran A2", std::string(frame.windowText().c_str()));
}

// The active document stays the frame's while another window is in front (another application,
// another console): what the frame shows for it (its title, its commands, the status bar's
// panes that follow it) does not blank out until the frame comes back.
TEST_F(mdiFixture, TheActiveWindowStaysTheFramesWhileAnotherWindowIsInFront)
{
    open("A");
    recordingChild& b = open("B");
    ASSERT_EQ(&b, frame.MDIGetActive());
    // Forgets the activation that opening B caused, so anything recorded later comes from the
    // change of front window.
    b.activations.clear();
    QWidget other;
    other.setWindowTitle("Autre");
    other.show();
    other.activateWindow();
    // activateWindow is a request the window system may refuse; this sets Qt's active window
    // directly, and the ASSERT below makes sure the frame has really lost it.
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    ASSERT_NE(frame.qwidget(), QApplication::activeWindow());
    EXPECT_EQ(&b, frame.MDIGetActive());
    EXPECT_TRUE(frame.queryCommand(idFileClose).enabled);
    EXPECT_EQ("Cadre - B", std::string(frame.windowText().c_str()));
    EXPECT_TRUE(b.activations.empty()) << "not deactivated";

    frame.qwidget()->activateWindow();
    QApplication::setActiveWindow(frame.qwidget());
    QCoreApplication::processEvents();
    EXPECT_EQ(&b, frame.MDIGetActive());
    EXPECT_TRUE(b.activations.empty()) << "still the same window";
}

TEST_F(mdiFixture, TheFrameButtonsReachTheWindowAsItsSystemCommands)
{
    recordingChild& a = open("A");
    // Two changes come through Qt and one through sysCommand. Three entries in the list show that
    // neither route reports a change twice or misses it.
    a.subWindow()->showMaximized(); // as the frame's maximise button does
    QCoreApplication::processEvents();
    a.subWindow()->showNormal();
    QCoreApplication::processEvents();
    a.sysCommand(scMinimize);
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<uint32_t>{scMaximize, scRestore, scMinimize}), a.commands)
        << "each change is heard once, whoever made it";
    EXPECT_TRUE(a.isMinimized());
}

TEST_F(mdiFixture, AMaximisedNewWindowOpensMaximisedAndChildrenGoIntoItsClientArea)
{
    recordingChild& a = open("A", wsMaximize);
    EXPECT_TRUE(a.isMaximized());
    // A local, so it is destroyed before the fixture's children, its parent among them.
    gwindow inside;
    gwindowClassInfo info;
    info.name = "MORVIK_MdiTestView";
    registerWindowClass(info);
    ASSERT_TRUE(inside.create("MORVIK_MdiTestView", "", wsChild | wsVisible, {0, 0, 10, 10}, &a, idwPaneFirst));
    // The view was created 10 x 10; the layout stretches the idwPaneFirst pane over the whole
    // client area.
    a.RecalcLayout();
    EXPECT_EQ(&a, inside.parent());
    EXPECT_EQ(a.clientRect(), inside.windowRect()) << "the view fills the window's client area";
}
