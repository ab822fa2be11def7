/*
 * Checks the sizes a control bar stores and the way dock bars turn them into rows, strips,
 * dividers and drop outlines. The fixture docks a log bar at the bottom of a frame; tests change
 * stored sizes, drag strips or dock more bars, run a layout and compare exact rectangles.
 * Rectangles of bars and strips are relative to their dock bar, those of dock bars and the pane to
 * the frame. Bars in a row share its length by stretch factors that a layout brings to a sum of
 * one. Dock bars put off some repaints, which the frame has to flush after it has placed them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

#include "ui/qt/painter.h"
#include "support/qt/uiharness.h"
#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDockBar.h"

namespace {
const char frameClass[] = "MORVIK_DockTestFrame";
const char paneClass[] = "MORVIK_DockTestPane";

void registerClasses()
{
    // Runs once per process; the tests without a fixture call this as well as SetUp.
    static bool done = [] {
        gwindowClassInfo frame;
        frame.name = frameClass;
        frame.hasBackground = true;
        registerWindowClass(frame);
        gwindowClassInfo pane;
        pane.name = paneClass;
        pane.hasBackground = true;
        registerWindowClass(pane);
        return true;
    }();
    (void)done;
}

gcolour role(QPalette::ColorRole r) { return fromQColor(harnessPalette().color(QPalette::Active, r)); }
// These colours are set up with the program's globals, ahead of the test bodies, so
// harnessPalette() has to work without help from a fixture.
const gcolour face = role(QPalette::Window);
const gcolour shadow = role(QPalette::Dark);
const gcolour highlight = role(QPalette::Light);
const gcolour frameColour = role(QPalette::Shadow);
const gcolour red = rgbColour(255, 0, 0);

// The frame's layout pass, as the docking frame runs it: bars take their sides, then the
// dock bars repaint what they marked.
class testFrame : public gframeWindow {
public:
    void RecalcLayout(bool notify = true) override
    {
        // The base class goes first: the dock bars can repaint at their new places only after it
        // has moved them.
        gframeWindow::RecalcLayout(notify);
        for (DKDockBar* d : docks)
            d->FlushRepaints();
    }
    // Not owned. A test that adds a dock bar of its own has to take it out again before that dock
    // bar is destroyed.
    std::vector<DKDockBar*> docks;
};

class countingBar : public DKControlBar {
public:
    void DoPaint(gdeviceContext& dc) override
    {
        // Counted before the base class paints, so a test can tell a redrawn bar from one that was
        // merely moved.
        ++paints;
        DKControlBar::DoPaint(dc);
    }
    int paints = 0;
};

// A bar of the platform's kind with a fixed size, such as a tool bar.
class plainBar : public gcontrolBar {
public:
    // Length and mode are ignored, so a layout cannot stretch this bar or store a size in it.
    gsize CalcDynamicLayout(int32_t, uint32_t) override { return {200, 30}; }
    void DoPaint(gdeviceContext& dc) override
    {
        ++paints;
        gcontrolBar::DoPaint(dc);
    }
    int paints = 0;
};

void sendMouse(gwindow& w, QEvent::Type type, gpoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Points are in the window's own client area, and the global position is derived from them.
    // The event goes straight to w, whoever holds the capture.
    QPointF local(at.x, at.y);
    QMouseEvent e(type, local, w.qwidget()->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w.qwidget(), &e);
}
void press(gwindow& w, gpoint at) { sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
void dragTo(gwindow& w, gpoint at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void release(gwindow& w, gpoint at) { sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
void sendKey(gwindow& w, Qt::Key key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w.qwidget(), &e);
}

// A shown 600 x 400 frame with a top and a bottom dock bar, the document pane, and the log
// bar docked alone at the bottom.
struct dockFixture : ::testing::Test {
    void SetUp() override
    {
        registerClasses();
        // The frame's client area is expected to measure the full 600 x 400; the rectangles in the
        // tests are worked out from that.
        ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 600, 400}, nullptr));
        ASSERT_TRUE(top.Create(&frame, wsChild | wsVisible | cbrsAlignTop | cbrsBorderBottom, idwDockBarTop));
        ASSERT_TRUE(bottom.Create(&frame, wsChild | wsVisible | cbrsAlignBottom | cbrsBorderTop, idwDockBarBottom));
        ASSERT_TRUE(pane.create(paneClass, "", wsChild | wsVisible, {}, &frame, idwPaneFirst));
        frame.docks = {&top, &bottom};
        ASSERT_TRUE(log.Create(&frame, "Fenêtre de journal", 0x10008204, dkInnerMargin, 113));
        log.EnableDocking(cbrsAlignBottom);
        // Without a drop rectangle the bar gets a row of its own.
        bottom.DockControlBar(&log);
        layout();
    }
    void TearDown() override { releaseCapture(); }
    void layout()
    {
        // Forces a whole layout pass now, whereas idle() runs what the frame has noted as due. A
        // test that uses idle() therefore also checks that the work was asked for.
        frame.RecalcLayout();
        QCoreApplication::processEvents();
    }
    void idle()
    {
        frame.runIdleLayout();
        QCoreApplication::processEvents();
    }
    // Gives the first strip of the kind, or null. The dock bar owns the strips, so tests look them
    // up again after a layout instead of keeping the pointer.
    DKBarSizer* sizerOf(int kind)
    {
        for (auto& s : bottom.sizers())
            if (s->kind == kind)
                return s.get();
        return nullptr;
    }
    float rowFactors() { return log.stretchFactor + other.stretchFactor; }
    // A second library bar docked right of the log bar.
    void dockOther()
    {
        ASSERT_TRUE(other.Create(&frame, "autre", 0x10008204, 0, 114));
        // 10 to 100 falls within the log bar's row, which covers 5 to 185 of the dock bar, so the
        // bar joins that row instead of opening another.
        grect drop{300, 10, 400, 100};
        bottom.DockControlBar(&other, &drop);
        layout();
    }

    // Declared first and so destroyed last, after the dock bars and bars that were created in it.
    testFrame frame;
    DKDockBar top;
    DKDockBar bottom;
    gwindow pane;
    countingBar log;
    countingBar other;
    plainBar plain;
};
}

TEST(dkControlBar, DynamicLayoutAnswersTheStoredSizeAndStoresOnlyWhenCommitting)
{
    registerClasses();
    gwindow host;
    ASSERT_TRUE(host.create(frameClass, "", wsVisible, {0, 0, 200, 100}, nullptr));
    DKControlBar bar;
    ASSERT_TRUE(bar.Create(&host, "b", wsVisible | cbrsAlignBottom, 0, 7));
    EXPECT_EQ((gsize{300, 180}), bar.horzDockedSize);
    EXPECT_EQ((gsize{300, 180}), bar.vertDockedSize);
    EXPECT_EQ((gsize{300, 180}), bar.floatingSize);
    EXPECT_TRUE(bar.isVisible());

    bar.horzDockedSize = {1, 2};
    bar.vertDockedSize = {3, 4};
    bar.floatingSize = {5, 6};
    // The steps run in order on one bar, and each expects what the earlier ones stored. lmHorzDock
    // picks the horizontal size, lmVertDock the vertical one, and neither the floating one.
    // lmLengthY makes the length a height: 60 with lmHorzDock turns the stored 50 x 2 into 50 x
    // 60.
    struct {
        // -1 passes no length, so the stored size is the answer.
        int32_t length;
        uint32_t mode;
        gsize answer, horz, vert, floating;
    } steps[] = {
        {-1, lmHorzDock | lmHorz, {1, 2}, {1, 2}, {3, 4}, {5, 6}},
        {-1, lmVertDock | lmLengthY, {3, 4}, {1, 2}, {3, 4}, {5, 6}},
        {-1, lmHorz | lmMruWidth, {5, 6}, {1, 2}, {3, 4}, {5, 6}},
        {999, lmHorzDock | lmLengthY, {1, 2}, {1, 2}, {3, 4}, {5, 6}}, // no commit: nothing stored
        {50, lmHorzDock | lmCommit, {50, 2}, {50, 2}, {3, 4}, {5, 6}},
        {60, lmHorzDock | lmLengthY | lmCommit, {50, 60}, {50, 60}, {3, 4}, {5, 6}},
        {70, lmVertDock | lmCommit, {70, 4}, {50, 60}, {70, 4}, {5, 6}},
        {80, lmVertDock | lmLengthY | lmCommit, {70, 80}, {50, 60}, {70, 80}, {5, 6}},
        {90, lmHorz | lmCommit, {90, 6}, {50, 60}, {70, 80}, {90, 6}},
        {95, lmLengthY | lmCommit, {90, 95}, {50, 60}, {70, 80}, {90, 95}},
        // the stretch factor (0.25) takes its share of the length
        {400, lmHorzDock | lmStretch | lmCommit, {100, 60}, {100, 60}, {70, 80}, {90, 95}},
        // stored sizes stay within what a window can be
        {-5, lmHorzDock | lmCommit, {0, 60}, {0, 60}, {70, 80}, {90, 95}},
        {100000, lmHorzDock | lmLengthY | lmCommit, {0, 32767}, {0, 32767}, {70, 80}, {90, 95}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "length " << s.length << " mode " << s.mode);
        EXPECT_EQ(s.answer, bar.CalcDynamicLayout(s.length, s.mode));
        EXPECT_EQ(s.horz, bar.horzDockedSize);
        EXPECT_EQ(s.vert, bar.vertDockedSize);
        EXPECT_EQ(s.floating, bar.floatingSize);
    }
    // Set by the step with length 90. The later 95 was a height and leaves the width alone.
    EXPECT_EQ(90, bar.mruWidth) << "a committed floating width is the most recent width";
}

TEST(dkControlBar, TheInnerMarginKeepsTenPixelsFreeOnEachSide)
{
    registerClasses();
    gwindow host;
    ASSERT_TRUE(host.create(frameClass, "", wsVisible, {0, 0, 200, 100}, nullptr));
    DKControlBar margin, plain;
    ASSERT_TRUE(margin.Create(&host, "m", wsVisible, dkInnerMargin, 1));
    ASSERT_TRUE(plain.Create(&host, "p", wsVisible, 0, 2));
    margin.moveWindow({0, 0, 100, 50});
    plain.moveWindow({0, 0, 100, 50});
    grect inside;
    margin.GetInsideRect(inside);
    // 10 off each side of 100 x 50 leaves 80 x 30.
    EXPECT_EQ((grect{10, 10, 90, 40}), inside);
    plain.GetInsideRect(inside);
    EXPECT_EQ((grect{0, 0, 100, 50}), inside);
}

TEST(dkControlBar, BordersAreLinesOfTheFaceColourOnTheSidesTheStyleNames)
{
    // Fills itself with red before the base class paints, so a pixel that is still red is one the
    // border drawing did not touch.
    class redBar : public DKControlBar {
    public:
        void DoPaint(gdeviceContext& dc) override
        {
            dc.fillSolidRect(clientRect(), red);
            DKControlBar::DoPaint(dc);
        }
    };
    registerClasses();
    gwindow host;
    ASSERT_TRUE(host.create(frameClass, "", wsVisible, {0, 0, 200, 100}, nullptr));
    struct {
        uint32_t style;
        gpoint facePixels[4];
        gpoint redPixels[4];
    } cases[] = {
        // all four borders: single lines; the side lines start below the top border
        {cbrsBorderAny, {{0, 10}, {10, 0}, {39, 10}, {10, 19}}, {{1, 10}, {10, 1}, {38, 10}, {0, 1}}},
        // three-dimensional: two lines on every side
        {cbrsBorderAny | cbrsBorder3d, {{1, 10}, {10, 1}, {38, 10}, {10, 18}}, {{2, 10}, {10, 2}, {37, 10}, {10, 17}}},
        // the top border alone
        {cbrsBorderTop, {{10, 0}, {0, 0}, {39, 0}, {20, 0}}, {{0, 10}, {10, 1}, {39, 10}, {10, 19}}},
        // no border: nothing is drawn
        {cbrsAlignBottom, {}, {{0, 0}, {0, 10}, {39, 19}, {10, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style);
        redBar bar;
        ASSERT_TRUE(bar.Create(&host, "b", wsVisible | c.style, 0, 3));
        // At 40 x 20 the last column is 39 and the last row 19, which is where the right and
        // bottom border lines are looked for.
        bar.moveWindow({0, 0, 40, 20});
        QImage image = renderWindow(bar);
        // The case without borders names no face pixels, which leaves four points at 0,0. That
        // pixel has to be red there, so the check is skipped.
        if (c.style & cbrsBorderAny) {
            for (gpoint p : c.facePixels)
                EXPECT_EQ(face, pixelAt(image, p.x, p.y)) << p.x << "," << p.y;
        }
        for (gpoint p : c.redPixels)
            EXPECT_EQ(red, pixelAt(image, p.x, p.y)) << p.x << "," << p.y;
    }
}

TEST_F(dockFixture, TheLogBarAloneSpansTheFrameAndSitsBelowItsStrip)
{
    // A new bar starts with a factor of 0.25; alone in its row it is brought to 1.
    EXPECT_EQ(1.0f, log.stretchFactor);
    // The strip's visible 5 pixels and the bar's 180 make 185, so the dock bar begins at 400 - 185
    // = 215.
    EXPECT_EQ((grect{0, 215, 600, 400}), bottom.windowRect());
    EXPECT_EQ((grect{0, 5, 600, 185}), log.windowRect()) << "full width, stored height";
    EXPECT_EQ((grect{0, 0, 600, 215}), pane.windowRect());
    ASSERT_EQ(1u, bottom.sizers().size());
    // The strip is 6 pixels thick, but its first row lies at -1, outside the dock bar, so the bar
    // starts at 5.
    EXPECT_EQ((grect{0, -1, 600, 5}), bottom.sizers()[0]->rect);
    EXPECT_EQ(DKBarSizer::horizontal, bottom.sizers()[0]->orientation);
    EXPECT_EQ((grect{0, 0, 600, 0}), top.windowRect()) << "an empty dock bar takes no room";
    ASSERT_NE(nullptr, log.dockContext());
    // The layout also records the docked place in the bar's dock context.
    EXPECT_EQ(log.windowRect(), log.dockContext()->mruDockRect);

    // A frame that grows keeps the bar across its whole width.
    frame.moveWindow({0, 0, 800, 500});
    layout();
    EXPECT_EQ((grect{0, 5, 800, 185}), log.windowRect());
}

TEST_F(dockFixture, DraggingTheStripChangesTheHeightWithinItsLimits)
{
    // The drags build on one another: 180 + 50 = 230, then 230 - 70 = 160. The third stops at 384,
    // where 400 - 384 - 5 leaves the pane 11 pixels, and the last one starts from there.
    struct {
        int32_t by;
        int32_t height;     // 0: not checked
        int32_t paneHeight; // 0: not checked
    } drags[] = {
        {-50, 230, 165},  // up: the bar grows
        {70, 160, 235},   // down: it shrinks
        {-1000, 384, 11}, // far up: the document area keeps its 10 pixels
        {1000, 16, 0},    // far down: the strip stays above the bar's last 10 pixels
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.by);
        DKBarSizer* s = sizerOf(DKBarSizer::rowEdge);
        ASSERT_NE(nullptr, s);
        // 3 pixels below the strip's top, which is -1 here, gives y 2: inside the dock bar and on
        // the strip.
        int32_t grab = s->rect.top + 3;
        press(bottom, {300, grab});
        ASSERT_NE(nullptr, bottom.dragging());
        EXPECT_EQ(&bottom, captureWindow());
        dragTo(bottom, {300, grab + d.by});
        release(bottom, {300, grab + d.by});
        EXPECT_EQ(nullptr, bottom.dragging());
        EXPECT_EQ(nullptr, captureWindow());
        // There is no forced layout here: the release and the frame's idle work have to bring
        // about the new height.
        idle();
        EXPECT_EQ(d.height, log.windowRect().height());
        if (d.paneHeight) {
            EXPECT_EQ(d.paneHeight, pane.windowRect().height());
        }
        EXPECT_GE(pane.windowRect().height(), 10);
        EXPECT_EQ(400, bottom.windowRect().bottom) << "the dock bar stays at the bottom";
    }
}

TEST_F(dockFixture, EscapeOrTheRightButtonRestoresTheHeight)
{
    // Both ways run on the same dock bar, so the second round also shows that the first left a
    // strip that can be dragged.
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "Escape" : "right button");
        DKBarSizer* s = sizerOf(DKBarSizer::rowEdge);
        ASSERT_NE(nullptr, s);
        grect before = s->rect;
        press(bottom, {300, 2});
        dragTo(bottom, {300, -80});
        // The strip follows the mouse during the drag, so cancelling has to move it back.
        EXPECT_NE(before, s->rect);
        sendKey(bottom, Qt::Key_A); // other keys do nothing
        ASSERT_NE(nullptr, bottom.dragging());
        if (how == 0)
            sendKey(bottom, Qt::Key_Escape);
        else
            sendMouse(bottom, QEvent::MouseButtonPress, {300, -80}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        EXPECT_EQ(nullptr, bottom.dragging());
        EXPECT_EQ(nullptr, captureWindow());
        EXPECT_EQ(before, s->rect);
        // The left button comes up after the drag was cancelled; this late release must not apply
        // the height after all.
        release(bottom, {300, -80});
        EXPECT_EQ(0u, frame.idleFlags()) << "nothing to lay out again";
        idle();
        EXPECT_EQ(180, log.windowRect().height());
    }
}

TEST_F(dockFixture, NoDragStartsWhileAnotherWindowHoldsTheMouse)
{
    setCapture(pane);
    // Sent to the dock bar although the pane has the capture, so the dock bar itself has to notice
    // and start no drag.
    press(bottom, {300, 2});
    dragTo(bottom, {300, -80});
    release(bottom, {300, -80});
    EXPECT_EQ(nullptr, bottom.dragging());
    EXPECT_EQ(&pane, captureWindow());
    releaseCapture();
    idle();
    EXPECT_EQ(180, log.windowRect().height());
}

TEST_F(dockFixture, HoveringAStripShowsTheSizingCursor)
{
    // No press came before, so the move counts as hovering even though the event reports the left
    // button as down.
    dragTo(bottom, {300, 2});
    EXPECT_EQ(Qt::SplitVCursor, bottom.qwidget()->cursor().shape());
    // y 100 is off the strip, and the dock bar has to put the ordinary cursor back.
    dragTo(bottom, {300, 100});
    EXPECT_EQ(Qt::ArrowCursor, bottom.qwidget()->cursor().shape());
}

TEST_F(dockFixture, BadStoredHeightsStillLeaveRoomForTheBarAndTheDocument)
{
    for (int32_t stored : {0, -5, 100000}) {
        SCOPED_TRACE(stored);
        // Written straight into the field, past the limits that CalcDynamicLayout() applies when
        // it commits. The layout has to cope with a height of nothing, a negative one and one far
        // beyond the frame's 400.
        log.horzDockedSize.cy = stored;
        layout();
        EXPECT_GE(log.windowRect().height(), 10);
        EXPECT_GE(pane.windowRect().height(), 10);
        EXPECT_EQ(600, log.windowRect().width());
    }
}

TEST_F(dockFixture, BarsThatNameNoSideOrSeveralLieTheWayOfTheirDockBar)
{
    for (uint32_t align : {0u, cbrsAlignAny}) {
        SCOPED_TRACE(align);
        // Replaces the alignment bits and keeps the rest of the style.
        log.setBarStyle((log.barStyle() & ~cbrsAlignAny) | align);
        // Differs from the 180 of vertDockedSize, so a bar from 5 to 125 shows that the horizontal
        // size was used.
        log.horzDockedSize.cy = 120;
        layout();
        EXPECT_EQ((grect{0, 5, 600, 125}), log.windowRect());
    }
}

TEST_F(dockFixture, ADockBarOfPlaceholdersTakesNoRoomAndKeepsTheBarsPlace)
{
    bottom.RemoveControlBar(&log);
    // A row with one bar takes three entries, with the bar's own at index 1; two bars make four
    // and three make five. Removing the bar keeps the entry and puts its identifier there.
    ASSERT_EQ(3u, bottom.entries().size());
    EXPECT_EQ(113u, bottom.entries()[1].placeholder);
    layout();
    EXPECT_EQ(0, bottom.windowRect().height());
    EXPECT_EQ((grect{0, 0, 600, 400}), pane.windowRect());

    bottom.ReDockControlBar(&log);
    EXPECT_EQ(3u, bottom.entries().size()) << "the bar takes its placeholder's entry";
    EXPECT_EQ(&log, bottom.entries()[1].bar);
    // Remembered until the layout that idle() runs below.
    EXPECT_EQ(&log, bottom.lastResized());
    idle();
    EXPECT_EQ((grect{0, 5, 600, 185}), log.windowRect());
    EXPECT_EQ(nullptr, bottom.lastResized()) << "forgotten after the layout";
}

TEST_F(dockFixture, ADelayedHideOrShowHappensAtTheNextLayout)
{
    log.delayShow(false);
    // delayShow() only notes the wish, so the window keeps its state until the layout.
    EXPECT_TRUE(log.windowShown());
    layout();
    EXPECT_FALSE(log.windowShown());
    EXPECT_EQ((grect{0, 0, 600, 400}), pane.windowRect());
    log.delayShow(true);
    layout();
    EXPECT_TRUE(log.windowShown());
    EXPECT_EQ((grect{0, 5, 600, 185}), log.windowRect());
}

TEST_F(dockFixture, TheStripBetweenTwoBarsShrinksTheNeighbourNoFurtherThanTenPixels)
{
    dockOther();
    ASSERT_EQ(4u, bottom.entries().size()) << "one row: the log bar, then the other";
    EXPECT_EQ(&other, bottom.entries()[2].bar);
    // The new bar's 0.25 joins the log bar's 1, and dividing by 1.25 gives 0.2 and 0.8.
    EXPECT_FLOAT_EQ(1.0f, rowFactors());
    EXPECT_EQ((grect{0, 5, 475, 185}), log.windowRect()); // 0.8 of 600 less the strip
    // 600 less the 6 of the strip is 594. A share of 0.2 is 118.8, cut to 118, so the bar ends at
    // 599 and the row's last pixel stays free.
    EXPECT_EQ((grect{481, 5, 599, 185}), other.windowRect());
    DKBarSizer* between = sizerOf(DKBarSizer::betweenBars);
    ASSERT_NE(nullptr, between);
    EXPECT_EQ((grect{475, 5, 481, 185}), between->rect);
    EXPECT_EQ(DKBarSizer::vertical, between->orientation);

    // Dragged far right, the strip stops 16 pixels per bar short of the edge.
    press(bottom, {477, 50});
    dragTo(bottom, {5000, 50});
    release(bottom, {5000, 50});
    idle();
    EXPECT_EQ(15, other.windowRect().width());
    // 578, the strip's 6 and 15 add up to 599; again the shares are cut to whole pixels.
    EXPECT_EQ(578, log.windowRect().width());
    EXPECT_FLOAT_EQ(1.0f, rowFactors());

    // Huge deltas given straight to the strip: the neighbour keeps 10 pixels.
    struct {
        // A billion either way still fits int32_t but lies far beyond any row. Positive moves the
        // strip right and squeezes the other bar, negative squeezes the log bar.
        int32_t delta;
        countingBar* small;
    } huge[] = {{1000000000, &other}, {-1000000000, &log}};
    for (const auto& h : huge) {
        SCOPED_TRACE(h.delta);
        // Looked up again, since a layout has run since the last use.
        between = sizerOf(DKBarSizer::betweenBars);
        ASSERT_NE(nullptr, between);
        bottom.ApplySizerDrag(*between, h.delta);
        idle();
        EXPECT_EQ(10, h.small->windowRect().width());
        EXPECT_FLOAT_EQ(1.0f, rowFactors());
        int32_t row = log.windowRect().width() + other.windowRect().width() + 6;
        EXPECT_LE(row, 600);
        // Each of the two bars loses less than a pixel to the cut, so the row is at most 2 short
        // of 600.
        EXPECT_GE(row, 598) << "shares truncated to whole pixels";
    }
}

TEST_F(dockFixture, StripsAndDividersAreDrawnEtched)
{
    dockOther();
    // This bar has a fixed height, so the line between it and the row above is a divider of 2
    // pixels and not a strip to drag.
    ASSERT_TRUE(plain.createBar(&frame, "", wsVisible | cbrsAlignBottom, {}, 200));
    bottom.DockControlBar(&plain);
    layout();
    ASSERT_EQ(1u, bottom.dividers().size());
    EXPECT_EQ((grect{0, 185, 600, 187}), bottom.dividers()[0]->rect);
    QImage image = renderWindow(bottom);
    // the strip above the row: face, then shadow and frame colour (its highlight row is
    // above the dock bar)
    for (int y : {0, 1, 2})
        EXPECT_EQ(face, pixelAt(image, 300, y)) << y;
    // Rows -1 to 4 of this strip match columns 475 to 480 of the one between the bars: highlight,
    // three of face, shadow, frame colour.
    EXPECT_EQ(shadow, pixelAt(image, 300, 3));
    EXPECT_EQ(frameColour, pixelAt(image, 300, 4));
    // the strip between the bars, column by column
    EXPECT_EQ(highlight, pixelAt(image, 475, 50));
    for (int x : {476, 477, 478})
        EXPECT_EQ(face, pixelAt(image, x, 50)) << x;
    EXPECT_EQ(shadow, pixelAt(image, 479, 50));
    EXPECT_EQ(frameColour, pixelAt(image, 480, 50));
    // the divider below the row, beside the plain bar
    EXPECT_EQ(shadow, pixelAt(image, 300, 185));
    // The divider has the two lines the other way round, with the shadow first.
    EXPECT_EQ(highlight, pixelAt(image, 300, 186));
}

TEST_F(dockFixture, QuietMovesRepaintOnlyTheBarsOfTheRepaintList)
{
    // Three rows: the log bar, another library bar, a plain bar.
    ASSERT_TRUE(other.Create(&frame, "autre", 0x10008204, 0, 114));
    // The rows become 5 to 185 for the log bar, 6 pixels of strip, then 191 to 241 for this bar.
    other.horzDockedSize.cy = 50;
    bottom.DockControlBar(&other);
    ASSERT_TRUE(plain.createBar(&frame, "", wsVisible | cbrsAlignBottom, {}, 200));
    bottom.DockControlBar(&plain);
    layout();
    // Lets the paints of the first layout finish, so that the counters set to zero below see only
    // those of the drag.
    processEventsFor(20);
    grect logBefore = log.windowRect(), plainBefore = plain.windowRect();
    EXPECT_EQ((grect{0, 191, 600, 241}), other.windowRect());
    log.paints = other.paints = plain.paints = 0;

    DKBarSizer* s = nullptr;
    // Two rows have a strip of this kind, so the one wanted is found through the bar at its entry
    // index.
    for (auto& candidate : bottom.sizers())
        if (candidate->kind == DKBarSizer::rowEdge && bottom.entries()[static_cast<size_t>(candidate->entry)].bar == &other)
            s = candidate.get();
    ASSERT_NE(nullptr, s);
    // The strip lies above its bar, so 20 up makes the bar 20 higher: 50 becomes 70.
    bottom.ApplySizerDrag(*s, -20);
    EXPECT_TRUE(bottom.repaintPending());
    idle();
    processEventsFor(20);
    EXPECT_EQ(70, other.windowRect().height());
    // In the frame it is the other way round: the dock bar's top rises by 20, taking the log bar
    // along, while the plain bar stays where it was.
    EXPECT_EQ(logBefore, log.windowRect()) << "rows before the changed one keep their place in the dock bar";
    EXPECT_EQ(plainBefore.top + 20, plain.windowRect().top) << "the plain bar moved down in its dock bar";
    EXPECT_EQ(1, other.paints) << "resized: redrawn once, from the repaint list";
    EXPECT_EQ(1, log.paints) << "before the changed row of a bottom dock bar: on the list";
    EXPECT_EQ(0, plain.paints) << "only moved: not redrawn";
    EXPECT_TRUE(bottom.repaintList().empty());
    EXPECT_FALSE(bottom.repaintPending());
}

TEST_F(dockFixture, ALeftDockBarLaysOutWithTheAxesExchanged)
{
    // Local to this test, so the pointer put into frame.docks below is taken out again at the end.
    DKDockBar left;
    ASSERT_TRUE(left.Create(&frame, wsChild | wsVisible | cbrsAlignLeft | cbrsBorderRight, idwDockBarLeft));
    countingBar side;
    ASSERT_TRUE(side.Create(&frame, "côté", wsVisible | cbrsAlignLeft, 0, 116));
    // In a column the width of the vertical size counts as the thickness. The stored height is not
    // used, as the bar is stretched to the 215 pixels available.
    side.vertDockedSize.cx = 120;
    left.DockControlBar(&side);
    frame.docks.push_back(&left);
    layout();
    // The bottom dock bar took its side first; the left one spans what is left.
    EXPECT_EQ((grect{0, 0, 126, 215}), left.windowRect());
    EXPECT_EQ((grect{0, 0, 120, 215}), side.windowRect());
    EXPECT_EQ((grect{126, 0, 600, 215}), pane.windowRect());
    ASSERT_EQ(1u, left.sizers().size());
    EXPECT_EQ((grect{120, 0, 126, 215}), left.sizers()[0]->rect);
    EXPECT_EQ(DKBarSizer::vertical, left.sizers()[0]->orientation);

    // Dragged toward the document area, the column gets wider.
    press(left, {122, 100});
    // The strip is on the column's right, so moving 40 to the right adds 40: 120 becomes 160, and
    // the pane starts at 166.
    dragTo(left, {162, 100});
    release(left, {162, 100});
    idle();
    EXPECT_EQ(160, side.windowRect().width());
    EXPECT_EQ((grect{166, 0, 600, 215}), pane.windowRect());
    frame.docks.pop_back();
}

TEST_F(dockFixture, FactorsOfARowAreBroughtToOne)
{
    dockOther();
    countingBar third;
    ASSERT_TRUE(third.Create(&frame, "trois", 0x10008204, 0, 115));
    // Beyond the bars already in the row and at its height, so the third bar joins as the last
    // one.
    grect drop{550, 10, 590, 100};
    bottom.DockControlBar(&third, &drop);
    ASSERT_EQ(5u, bottom.entries().size());
    const float nan = std::nanf("");
    struct {
        float log, other, third;
        // The bar whose share should be kept, or null to scale the factors alike. For 0.3 beside
        // 0.7 the factor becomes 0.3 x 0.7 / 0.4 = 0.525, and 0.525 / 1.225 is 0.3 / 0.7. Where
        // the others already add up to one, the kept share therefore comes out unchanged.
        countingBar* kept;
        float expectLog, expectOther, expectThird;
    } cases[] = {
        {0.25f, 0.25f, 0.5f, nullptr, 0.25f, 0.25f, 0.5f},
        {1.0f, 2.0f, 1.0f, nullptr, 0.25f, 0.5f, 0.25f},
        // the kept bar's factor is scaled by others / (others - kept), then all by their sum
        {0.3f, 0.35f, 0.35f, &log, 0.525f / 1.225f, 0.35f / 1.225f, 0.35f / 1.225f},
        // others too small to make room: the kept share stays, the rest is split equally
        {0.7f, 0.1f, 0.2f, &log, 0.7f, 0.15f, 0.15f},
        {0.5f, 0.5f, 0.0f, &log, 0.5f, 0.25f, 0.25f},
        // a kept share over 0.95 is not kept
        {0.97f, 0.03f, 1.0f, &log, 0.485f, 0.015f, 0.5f},
        // a share under 0.05 is raised to it
        {0.01f, 0.5f, 0.5f, &log, 0.05f, 0.475f, 0.475f},
        // nothing, negative or no number: equal shares
        {0.0f, 0.0f, 0.0f, nullptr, 1 / 3.0f, 1 / 3.0f, 1 / 3.0f},
        {-1.0f, nan, 0.0f, nullptr, 1 / 3.0f, 1 / 3.0f, 1 / 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.log << " " << c.other << " " << c.third);
        // The three factors are set afresh, so these cases do not depend on their order.
        log.stretchFactor = c.log;
        other.stretchFactor = c.other;
        third.stretchFactor = c.third;
        // The first argument is the index of an entry in the row; the result is the number of bars
        // that took part.
        EXPECT_EQ(3, bottom.NormalizeRowFactors(1, c.kept));
        EXPECT_NEAR(1.0f, log.stretchFactor + other.stretchFactor + third.stretchFactor, 1e-5);
        EXPECT_NEAR(c.expectLog, log.stretchFactor, 1e-5);
        EXPECT_NEAR(c.expectOther, other.stretchFactor, 1e-5);
        EXPECT_NEAR(c.expectThird, third.stretchFactor, 1e-5);
    }

    // Hidden bars and placeholders do not count; a lone bar gets the whole row.
    third.showWindow(swHide);
    bottom.RemoveControlBar(&other);
    log.stretchFactor = 0.2f;
    // The hidden third bar and the other bar's placeholder are still entries of the row, yet the
    // count is 1.
    EXPECT_EQ(1, bottom.NormalizeRowFactors(1, nullptr));
    EXPECT_EQ(1.0f, log.stretchFactor);
}

TEST_F(dockFixture, FloatingAndBackToThePlaceholder)
{
    testFrame floater;
    ASSERT_TRUE(floater.create(frameClass, "", wsVisible, {700, 0, 1000, 200}, nullptr));
    // Declared after its frame and so destroyed before it. By then both bars have gone back to the
    // bottom dock bar.
    DKDockBar floating(true);
    ASSERT_TRUE(floating.Create(&floater, wsChild | wsVisible | cbrsAlignTop, idwDockBarFloat));
    ASSERT_TRUE(other.Create(&frame, "autre", 0x10008204, 0, 114));
    bottom.DockControlBar(&other);

    // Docking here takes the bar out of the bottom dock bar without a separate call to remove it.
    floating.DockControlBar(&log);
    EXPECT_TRUE(log.isFloating());
    EXPECT_TRUE(log.barStyle() & cbrsFloating);
    EXPECT_EQ(gstr("Fenêtre de journal"), floating.windowText()) << "a single-bar dock bar takes its bar's title";
    EXPECT_EQ(113u, bottom.entries()[1].placeholder) << "the bottom dock bar keeps the log bar's place";
    // The platform's layout: bars from minus the border, at their floating size.
    EXPECT_EQ((gsize{298, 178}), floating.CalcFixedLayout(false, true));
    EXPECT_EQ((grect{-2, -2, 298, 178}), log.windowRect());

    // A second bar floats with it; hidden, it keeps the frame once the log bar leaves.
    floating.DockControlBar(&other);
    // A hidden bar still belongs to the floating dock bar, so the frame may hide when the log bar
    // leaves but must not be destroyed.
    other.showWindow(swHide);
    bottom.ReDockControlBar(&log);
    EXPECT_TRUE(floater.exists());
    EXPECT_FALSE(floater.isVisible()) << "no visible bar left: the floating frame hides";
    idle();
    EXPECT_EQ((grect{0, 5, 600, 185}), log.windowRect()) << "back where its placeholder was";
    EXPECT_FALSE(log.isFloating());

    // The last bar of all leaving destroys the floating frame; the bar lives on.
    bottom.DockControlBar(&other);
    // The bar has to move to its new parent before the frame goes, or its window would be
    // destroyed along with it.
    EXPECT_FALSE(floater.exists());
    EXPECT_TRUE(other.exists());
    EXPECT_EQ(&bottom, other.dockBar());
}

TEST_F(dockFixture, TheDropOutlineTakesTheShareTheRowWouldGive)
{
    ASSERT_TRUE(other.Create(&frame, "autre", 0x10008204, 0, 114));
    // Equal to the size of the rectangles passed below, so an outline of another size comes from
    // the row.
    other.horzDockedSize = {100, 100};
    // These three carry the state from one call to the next: the row last hit, its outline and the
    // mouse point. Calls have to pass the same variables for the outline to follow the mouse.
    int row = -1;
    grect lastRect;
    gpoint lastPoint;
    // Over the log bar's row: a fifth of the length (0.25 of 1.25), the row's thickness, the
    // mouse kept at the middle, grown by 2.
    EXPECT_EQ((grect{288, -32, 412, 152}), bottom.CalcDropRect(&other, {300, 10, 400, 110}, {350, 60}, row, lastRect, lastPoint));
    // A fifth of 600 is 120 and the row is 180 thick. Around 350,60 that gives 290 to 410 and -30
    // to 150, before the 2 pixels are added. The next call moves the mouse by 5,3, and the outline
    // shifts by the same.
    EXPECT_EQ(1, row);
    // Still over that row: the outline only follows the mouse.
    EXPECT_EQ((grect{293, -29, 417, 155}), bottom.CalcDropRect(&other, {305, 13, 405, 113}, {355, 63}, row, lastRect, lastPoint));
    // Below every row: a row of its own, as long as the dock bar.
    EXPECT_EQ((grect{0, 300, 600, 400}), bottom.CalcDropRect(&other, {300, 300, 400, 400}, {350, 350}, row, lastRect, lastPoint));
    // -1 stands for no existing row. The outline then keeps the top and bottom of the rectangle
    // passed in, is not grown, and takes the dock bar's whole length.
    EXPECT_EQ(-1, row);
    // The log bar over its own row, where it is alone: the whole length as well.
    EXPECT_EQ((grect{0, 10, 600, 110}), bottom.CalcDropRect(&log, {300, 10, 400, 110}, {350, 60}, row, lastRect, lastPoint));
}
