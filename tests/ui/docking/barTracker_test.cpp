/*
 * Drives a docked log bar with synthetic mouse and key events and checks how it floats, docks
 * again, resizes, hides and backs out of a drag. A press can start a drag or a resize that takes
 * the mouse capture; the helpers then send moves, keys and releases to whichever window holds it.
 * The tests read the tracker's state during the drag, then let go or cancel. Places are compared
 * after the idle layouts have run, since a drop may leave layout work for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "resources/stringtable.h"
#include "support/qt/uiharness.h"
#include "ui/docking/dkBarTracker.h"
#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDockBar.h"
#include "ui/docking/dkMDIFrameWnd.h"
#include "ui/docking/dkMiniDockFrameWnd.h"

namespace {
const char paneClass[] = "MORVIK_TrackerTestPane";
const char frameClass[] = "MORVIK_TrackerTestFrame";

void registerClasses()
{
    // The initialiser of a static local runs once per process, so SetUp can call this before each
    // test without registering a class twice.
    static bool done = [] {
        gwindowClassInfo info;
        info.name = paneClass;
        info.hasBackground = true;
        registerWindowClass(info);
        info.name = frameClass;
        registerWindowClass(info);
        return true;
    }();
    (void)done;
}

// Keeps the texts in the order they were set, so a test can ask for the latest one.
class recordingLine : public DKMessageLine {
public:
    void setMessageText(const gstr& text) override { texts.emplace_back(text.c_str()); }
    std::vector<std::string> texts;
};

const std::string ready = "Pr\xEAt"; // the string table's texts are in Windows-1252

// Mouse events at a point of the screen, delivered to the window as the platform would.
void mouseAt(gwindow& w, QEvent::Type type, gpoint screen, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Derived from the screen point for each event, so it stays right when the window has moved
    // since the last one.
    gpoint local = screenToClient(w, screen);
    QMouseEvent e(type, QPointF(local.x, local.y), QPointF(screen.x, screen.y), button, buttons, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the tracker on its next line.
    QApplication::sendEvent(w.qwidget(), &e);
}

void sendKey(gwindow& w, Qt::Key key, bool down = true)
{
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w.qwidget(), &e);
}

gpoint offset(gpoint p, int32_t dx, int32_t dy) { return {p.x + dx, p.y + dy}; }

// A shown 600 x 400 docking frame at the screen's top-left with a top and a bottom side, the
// document pane, and the log bar docked alone at the bottom (screen 0,220 - 600,400).
struct trackerFixture : ::testing::Test {
    void SetUp() override
    {
        registerClasses();
        ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 600, 400}, nullptr));
        makeSelfFramedToolWindow(frame);
        frame.EnableDocking(cbrsAlignTop | cbrsAlignBottom);
        ASSERT_TRUE(pane.create(paneClass, "", wsChild | wsVisible, {}, &frame, idwPaneFirst));
        frame.setMessageLine(&line);
        // The identifier 113 is also what findPlaceholder() searches for once the bar has left the
        // dock bar.
        ASSERT_TRUE(log.Create(&frame, "Fenêtre de journal", 0x10008204, dkInnerMargin, 113));
        log.EnableDocking(cbrsAlignBottom);
        frame.DockControlBar(&log, 0u, nullptr);
        idle();
        bottom = dynamic_cast<DKDockBar*>(frame.dockBarOf(idwDockBarBottom));
        ASSERT_NE(nullptr, bottom);
        origin = clientToScreen(frame, gpoint{0, 0});
        // The bar is 180 pixels high and so covers 220 to 400 of the frame; the press points of
        // the tests rely on this.
        ASSERT_EQ(in(0, 220, 600, 400), screenRectOf(log));
    }
    // A test may end with the capture still held, as DragsThatGoNowhereChangeNothing does, and it
    // must not reach the next test.
    void TearDown() override { releaseCapture(); }
    void idle()
    {
        frame.RecalcLayout();
        // The floating frame is looked up anew in each round, since it may have come or gone in
        // the round before.
        for (int i = 0; i < 3; ++i) {
            if (auto* mini = floating())
                mini->runIdleLayout();
            frame.runIdleLayout();
            QCoreApplication::processEvents();
        }
    }
    DKMiniDockFrameWnd* floating() { return dynamic_cast<DKMiniDockFrameWnd*>(log.parentFrame()); }
    DKBarTracker& tracker() { return *log.tracker(); }
    // Where the next event of a drag goes: the window with the capture, or the log bar when no
    // window has it.
    gwindow& held()
    {
        gwindow* w = captureWindow();
        return w ? *w : static_cast<gwindow&>(log);
    }
    void press(gwindow& w, gpoint screen) { mouseAt(w, QEvent::MouseButtonPress, screen, Qt::LeftButton, Qt::LeftButton); }
    void doubleClick(gwindow& w, gpoint screen)
    {
        // The first press starts a drag that its release ends where it began.
        press(w, screen);
        release(held(), screen);
        mouseAt(w, QEvent::MouseButtonDblClick, screen, Qt::LeftButton, Qt::LeftButton);
        // The double-click may have docked the bar and destroyed w, a floating frame, so this
        // release must not be sent to w.
        release(held(), screen);
        idle();
    }
    // A move has no button of its own, while the last argument says that the left one is still
    // down.
    void moveTo(gpoint screen) { mouseAt(held(), QEvent::MouseMove, screen, Qt::NoButton, Qt::LeftButton); }
    void release(gwindow& w, gpoint screen) { mouseAt(w, QEvent::MouseButtonRelease, screen, Qt::LeftButton, Qt::NoButton); }
    void drop(gpoint screen)
    {
        release(held(), screen);
        idle();
    }
    // The point of the floating frame's caption, on the screen.
    gpoint caption()
    {
        grect r = screenRectOf(*floating());
        // 5 pixels below the border, so that the press lands on the caption and not on a sizing
        // edge.
        return {r.left + 30, r.top + DKMiniDockFrameWnd::borderSize + 5};
    }
    void floatByDoubleClick()
    {
        // The point is 5 pixels inside the bar's left and top edges, within the margin that
        // dkInnerMargin leaves free.
        doubleClick(log, at(5, 225));
        ASSERT_NE(nullptr, floating());
    }

    // Points and rectangles of the frame's client area on the screen.
    gpoint at(int32_t x, int32_t y) const { return {origin.x + x, origin.y + y}; }
    grect in(int32_t l, int32_t t, int32_t r, int32_t b) const
    {
        return {origin.x + l, origin.y + t, origin.x + r, origin.y + b};
    }

    gpoint origin;
    DKMDIFrameWnd frame;
    gwindow pane;
    DKControlBar log;
    DKDockBar* bottom = nullptr;
    recordingLine line;
};
}

TEST_F(trackerFixture, DoubleClicksFloatTheBarAndReDockItAtItsPlaceholder)
{
    // Never floated: the frame opens where the bar sat docked.
    EXPECT_LT(tracker().mruFloatPos.x, 0);
    floatByDoubleClick();
    DKMiniDockFrameWnd* mini = floating();
    EXPECT_TRUE(log.isFloating());
    EXPECT_TRUE(mini->isVisible());
    EXPECT_EQ(1, frame.floatingFrameCount());
    // A negative mruFloatPos.x stands for no remembered place, so the docked place is used: x 0, y
    // 220.
    EXPECT_EQ(at(0, 220), (gpoint{mini->windowRect().left, mini->windowRect().top}));
    EXPECT_EQ("Fenêtre de journal", std::string(mini->windowText().c_str()));
    EXPECT_EQ(0, bottom->dockedCount());
    EXPECT_GE(bottom->findPlaceholder(113), 0) << "the bottom side keeps the bar's place";
    EXPECT_EQ(400 - 0, pane.windowRect().bottom) << "the document area takes the room back";

    doubleClick(*mini, caption());
    EXPECT_FALSE(log.isFloating());
    EXPECT_EQ(bottom, log.dockBar());
    EXPECT_EQ(-1, bottom->findPlaceholder(113));
    EXPECT_EQ(0, frame.floatingFrameCount()) << "the last bar leaving destroys the floating frame";
    EXPECT_EQ(in(0, 220, 600, 400), screenRectOf(log));

    // Floated by a drag to a place, docked again: the next double-click floats it there.
    press(log, at(5, 225));
    // Ctrl goes down before the move, so the drop floats the bar even if the outline lies over the
    // bottom side.
    sendKey(held(), Qt::Key_Control);
    moveTo(at(105, 125));
    drop(at(105, 125));
    ASSERT_NE(nullptr, floating());
    // Copied, because the next double-click docks the bar and destroys this frame.
    grect placed = floating()->windowRect();
    EXPECT_EQ((gpoint{placed.left, placed.top}), tracker().mruFloatPos);
    doubleClick(*floating(), caption());
    ASSERT_EQ(nullptr, floating());
    // mruFloatPos holds a place by now, and it wins over the docked place that was used the first
    // time.
    doubleClick(log, at(5, 225));
    ASSERT_NE(nullptr, floating());
    EXPECT_EQ(placed.left, floating()->windowRect().left);
    EXPECT_EQ(placed.top, floating()->windowRect().top);
}

TEST_F(trackerFixture, OverADockBarTheOutlineIsTheDropPlaceAndCtrlFloats)
{
    press(log, at(5, 225));
    ASSERT_TRUE(tracker().isDragging());
    EXPECT_EQ(&log, captureWindow());
    ASSERT_FALSE(line.texts.empty());
    EXPECT_EQ("", line.texts.back()) << "the drag prompt has no text";

    // The mouse ends at y 195, 25 pixels above the bar's docked top, and the bottom side still has
    // to be found as the target.
    moveTo(at(25, 195));
    EXPECT_EQ(bottom, tracker().dockBarUnderMouse);
    EXPECT_FALSE(tracker().outlineFloating);
    // Alone in its row, the outline spans the dock bar's length.
    grect dock = screenRectOf(*bottom);
    // The outline stays one pixel inside the dock bar at both ends: for a length of 600, from 1 to
    // 599.
    EXPECT_EQ(dock.left + 1, tracker().outlineRect.left);
    EXPECT_EQ(dock.right - 1, tracker().outlineRect.right);
    EXPECT_EQ((gsize{1, 1}), tracker().outlineBorder);

    // No mouse move follows, so the key event alone has to switch the outline.
    sendKey(held(), Qt::Key_Control);
    EXPECT_EQ(nullptr, tracker().dockBarUnderMouse);
    EXPECT_TRUE(tracker().outlineFloating);
    EXPECT_EQ(tracker().frameHorz, tracker().outlineRect);
    // Kept to compare with the place where the frame opens. The mouse rests from here on, so the
    // second press of Ctrl must lead to the same rectangle.
    grect target = tracker().frameHorz;
    sendKey(held(), Qt::Key_Control, false);
    EXPECT_FALSE(tracker().outlineFloating) << "releasing Ctrl docks again";
    sendKey(held(), Qt::Key_Control);
    drop(at(25, 195));
    ASSERT_NE(nullptr, floating());
    EXPECT_EQ(target.left, floating()->windowRect().left);
    EXPECT_EQ(target.top, floating()->windowRect().top);
    EXPECT_EQ(nullptr, captureWindow());
    EXPECT_EQ(ready, line.texts.back());
    EXPECT_FALSE(tracker().tracking());
}

TEST_F(trackerFixture, AFloatingBarMovedAFewPixelsOverADockBarStaysFloating)
{
    floatByDoubleClick();
    // The first case moves 3 + 1 = 4 pixels, the second 10 + 20 = 30. The docking case has to come
    // last, because it destroys the floating frame that a round starts from.
    struct {
        const char* name;
        int32_t dx, dy;
        bool floats;
    } cases[] = {
        {"4 pixels: the frame follows", 3, 1, true},
        {"beyond: it docks", 10, 20, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, floating());
        grect before = floating()->windowRect();
        // Taken anew in each round, as the first case moves the frame. Inside the loop this name
        // hides the fixture's at().
        gpoint at = caption();
        press(*floating(), at);
        ASSERT_TRUE(tracker().isDragging());
        moveTo(offset(at, c.dx, c.dy));
        // The bottom side is the target in both cases, for the frame floats where the bar was
        // docked; what differs is the distance.
        EXPECT_EQ(bottom, tracker().dockBarUnderMouse);
        EXPECT_EQ(c.floats, tracker().outlineFloating);
        drop(offset(at, c.dx, c.dy));
        EXPECT_EQ(c.floats, log.isFloating());
        if (c.floats) {
            grect after = floating()->windowRect();
            EXPECT_EQ(before.left + c.dx, after.left);
            EXPECT_EQ(before.top + c.dy, after.top);
            EXPECT_EQ(before.width(), after.width());
        }
    }
    EXPECT_EQ(bottom, log.dockBar());
    EXPECT_EQ(0, frame.floatingFrameCount());
}

TEST_F(trackerFixture, EscapeTheRightButtonOrALostCaptureLeaveEverythingAsItWas)
{
    enum how { escape, rightButton, captureTaken };
    struct {
        const char* name;
        bool resize;
        how end;
    } cases[] = {
        {"drag, Escape", false, escape},
        {"drag, right button", false, rightButton},
        {"drag, capture taken", false, captureTaken},
        {"resize, Escape", true, escape},
        {"resize, right button", true, rightButton},
        {"resize, capture taken", true, captureTaken},
    };
    // One floating frame serves the six cases, so whatever a case failed to restore would show in
    // the next.
    floatByDoubleClick();
    gwindow other;
    ASSERT_TRUE(other.create(paneClass, "", wsChild | wsVisible, {0, 0, 10, 10}, &frame, 5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DKMiniDockFrameWnd* mini = floating();
        ASSERT_NE(nullptr, mini);
        grect frameBefore = mini->windowRect();
        gsize sizeBefore = log.floatingSize;
        // Emptied so that the ready text found at the end was set during this case.
        line.texts.clear();
        if (c.resize) {
            grect r = screenRectOf(*mini);
            // The right and bottom edges are exclusive, so the corner's last pixel is one less on
            // both axes.
            press(*mini, {r.right - 1, r.bottom - 1});
            ASSERT_TRUE(tracker().isResizing());
            moveTo({r.right + 50, r.bottom + 30});
            // The stored size changes while the resize is still going on, so cancelling has to
            // bring the old one back.
            EXPECT_NE(sizeBefore, log.floatingSize);
        } else {
            press(*mini, caption());
            ASSERT_TRUE(tracker().isDragging());
            moveTo(at(300, 300));
        }
        switch (c.end) {
        case escape: sendKey(held(), Qt::Key_Escape); break;
        case rightButton:
            mouseAt(held(), QEvent::MouseButtonPress, at(300, 300), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
            break;
        case captureTaken: setCapture(other); break;
        }
        EXPECT_FALSE(tracker().tracking());
        idle();
        EXPECT_TRUE(log.isFloating());
        EXPECT_EQ(frameBefore, floating()->windowRect());
        EXPECT_EQ(sizeBefore, log.floatingSize);
        ASSERT_FALSE(line.texts.empty());
        EXPECT_EQ(ready, line.texts.back());
        // After a taken capture the other window still holds the mouse, and a press in the next
        // case would start no drag.
        releaseCapture();
    }
}

TEST_F(trackerFixture, ResizingAtACornerChangesTheFloatingSizeAndTheFrameRefits)
{
    floatByDoubleClick();
    struct {
        const char* name;
        bool atBottomRight;
        int32_t dx, dy;
        // At the top-left corner inward means right and down, so a mouse move of +30, +20 changes
        // the size by -30, -20.
        int32_t width, height; // change of the floating size
    } cases[] = {
        {"bottom-right, outward", true, 40, 25, 40, 25},
        {"top-left, inward", false, 30, 20, -30, -20},
        {"bottom-right, inward", true, -50, -60, -50, -60},
    };
    // The changes add up, as a case starts from the size the last one left: together -40 in width
    // and -55 in height.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DKMiniDockFrameWnd* mini = floating();
        ASSERT_NE(nullptr, mini);
        grect before = mini->windowRect();
        gsize size = log.floatingSize;
        gpoint corner = c.atBottomRight ? gpoint{before.right - 1, before.bottom - 1} : gpoint{before.left, before.top};
        EXPECT_EQ(c.atBottomRight ? htBottomRight : htTopLeft, mini->hitTest(screenToClient(*mini, corner)));
        press(*mini, corner);
        moveTo(offset(corner, c.dx, c.dy));
        drop(offset(corner, c.dx, c.dy));
        ASSERT_EQ(mini, floating()) << "the same frame refits";
        EXPECT_EQ((gsize{size.cx + c.width, size.cy + c.height}), log.floatingSize);
        grect after = mini->windowRect();
        // Border and caption keep their thickness, so the window changes by as much as the
        // floating size.
        EXPECT_EQ(before.width() + c.width, after.width());
        EXPECT_EQ(before.height() + c.height, after.height());
        // The corner opposite the dragged one has to stay in place.
        if (c.atBottomRight) {
            EXPECT_EQ(before.left, after.left);
            EXPECT_EQ(before.top, after.top);
        } else {
            EXPECT_EQ(before.right, after.right);
            EXPECT_EQ(before.bottom, after.bottom);
        }
    }
}

TEST_F(trackerFixture, ClosingTheFrameHidesTheBarAndShowingTheBarShowsTheFrame)
{
    floatByDoubleClick();
    DKMiniDockFrameWnd* mini = floating();
    // The caption point is 30 pixels from the left edge, so adding the width less 40 gives a point
    // 10 pixels from the right edge.
    gpoint close = offset(caption(), screenRectOf(*mini).width() - 40, 0);
    EXPECT_EQ(htClose, mini->hitTest(screenToClient(*mini, close)));
    // The press alone closes the frame; no release is sent.
    press(*mini, close);
    idle();
    EXPECT_FALSE(log.isBarVisible());
    EXPECT_FALSE(mini->isVisible());
    EXPECT_EQ(1, frame.floatingFrameCount()) << "hidden, not destroyed";

    // The log window command: show, delayed to the next idle layout.
    frame.ShowControlBar(&log, true, true);
    EXPECT_FALSE(mini->isVisible());
    idle();
    EXPECT_TRUE(mini->isVisible());
    EXPECT_TRUE(log.isVisible());
}

TEST_F(trackerFixture, DragsThatGoNowhereChangeNothing)
{
    // The number of entries is compared too, since a placeholder left behind would not show in the
    // rectangle.
    auto docked = [&] { return std::make_pair(screenRectOf(log), bottom->entries().size()); };
    const auto before = docked();

    // Pressed and released at one point.
    press(log, at(5, 225));
    drop(at(5, 225));
    EXPECT_EQ(before, docked());
    EXPECT_FALSE(log.isFloating());

    // Let go beyond every screen.
    press(log, at(5, 225));
    moveTo({-5000, -5000});
    drop({-5000, -5000});
    EXPECT_FALSE(tracker().tracking());
    EXPECT_EQ(before, docked());
    EXPECT_EQ(nullptr, captureWindow());
    EXPECT_EQ(ready, line.texts.back());

    // Another window holds the mouse: no drag starts.
    gwindow other;
    ASSERT_TRUE(other.create(paneClass, "", wsChild | wsVisible, {0, 0, 10, 10}, &frame, 5));
    setCapture(other);
    press(log, at(5, 225));
    // The press was sent straight to the log bar, so it is the tracker that refuses the drag and
    // leaves the capture with the other window.
    EXPECT_FALSE(tracker().tracking());
    EXPECT_EQ(&other, captureWindow());
}

TEST_F(trackerFixture, TheFrameDestroyedDuringADragEndsTheDrag)
{
    floatByDoubleClick();
    press(*floating(), caption());
    moveTo(at(300, 100));
    ASSERT_TRUE(tracker().isDragging());
    // Destroyed in the middle of the drag, with no release sent. The tracker can still be asked
    // because it is reached through the log bar object, which outlives the frame's window.
    floating()->destroyWindow();
    EXPECT_FALSE(tracker().tracking());
    EXPECT_EQ(nullptr, captureWindow());
    EXPECT_EQ(ready, line.texts.back());
}
