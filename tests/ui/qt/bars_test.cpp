/*
 * These tests check a status bar, a tool bar and a window's scroll bars inside a real frame. The
 * frame holds the command handlers: updatePanes and updateButtons bring their state into the bars,
 * and a button click comes back to the frame as a command. Bar positions are read after
 * RecalcLayout has placed the bars. Painting needs the event loop to run, so the repaint test lets
 * events pass before and after the change.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

#include <string>
#include <vector>

#include "ui/qt/statusbar.h"
#include "ui/qt/toolbar.h"
#include "support/qt/uiharness.h"

namespace {
const char frameClass[] = "MORVIK_BarsTestFrame";

// A frame whose handlers the tests steer: dateOn decides whether command 101 is enabled, and
// cascades counts the runs of command 57650. The handlers capture this, so they read the current
// members each time they run.
class testFrame : public gframeWindow {
public:
    testFrame()
    {
        if (!findWindowClass(frameClass)) {
            gwindowClassInfo info;
            info.name = frameClass;
            info.hasBackground = true;
            registerWindowClass(info);
        }
        // "Date" shows what its handler says; "Heure" has none.
        onUpdate(101, [this](gcommandUi& ui) {
            ui.enable(dateOn);
            ui.setText("01/02/2003");
        });
        onCommand(57650, [this] { ++cascades; });
    }
    bool dateOn = true;
    int cascades = 0;
};
}

TEST(statusBar, PanesAreAsWideAsTheirTextsAndTheMessagePaneTakesTheRest)
{
    testFrame frame;
    ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 600, 300}, nullptr));
    gstatusBar bar;
    ASSERT_TRUE(bar.create(&frame));
    // The id 0 gives the message pane, which stretches; the others are panes whose width comes
    // from the text of their id.
    const uint32_t ids[] = {0, 101, 102};
    ASSERT_TRUE(bar.setIndicators(ids, 3));
    frame.RecalcLayout();
    EXPECT_EQ(300, bar.windowRect().bottom) << "along the bottom";
    EXPECT_EQ(600, bar.windowRect().width());
    EXPECT_EQ(bar.textWidth("Date"), bar.paneWidth(1));
    EXPECT_EQ(bar.textWidth("Heure"), bar.paneWidth(2));
    EXPECT_TRUE(bar.paneStyle(0) & sbpsStretch);
    grect message = bar.itemRect(0), last = bar.itemRect(2);
    // The last pane must end less than 8 pixels from the frame's right edge, that is beyond 592.
    EXPECT_LT(600 - 8, last.right);
    EXPECT_LT(bar.itemRect(1).left, last.left);
    EXPECT_LT(message.right, bar.itemRect(1).left);
    // The index is the position in ids: 102 stands third, so 2, and an id not in the list gives
    // -1.
    EXPECT_EQ(2, bar.commandToIndex(102));
    EXPECT_EQ(-1, bar.commandToIndex(5));
    const uint32_t unknown[] = {0, 3};
    EXPECT_FALSE(bar.setIndicators(unknown, 2)) << "an id without a text";
}

TEST(statusBar, APaneTakesItsStateFromItsHandlerAndWithoutOneShowsNothing)
{
    testFrame frame;
    ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 600, 300}, nullptr));
    gstatusBar bar;
    ASSERT_TRUE(bar.create(&frame));
    const uint32_t ids[] = {0, 101, 102};
    ASSERT_TRUE(bar.setIndicators(ids, 3));
    // Pane 1 gets its text from the frame's handler for 101. No handler exists for 102, so pane 2
    // shows nothing.
    bar.updatePanes();
    EXPECT_TRUE(bar.paneShowsText(1));
    EXPECT_EQ("01/02/2003", std::string(bar.paneText(1).c_str()));
    EXPECT_FALSE(bar.paneShowsText(2));
    frame.dateOn = false;
    bar.updatePanes();
    EXPECT_FALSE(bar.paneShowsText(1));
    // The item's rectangle is 4 pixels wider than the pane width, so a pane width of 40 would give
    // 44, even while the pane is disabled.
    EXPECT_EQ(bar.itemRect(1).width(), bar.paneWidth(1) + 4) << "a pane keeps its width while it shows nothing";
}

TEST(toolBar, ButtonsRunTheirCommandsThroughTheFrameAndSeparatorsHaveTheirWidths)
{
    testFrame frame;
    ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 900, 300}, nullptr));
    gtoolBar bar;
    ASSERT_TRUE(bar.create(&frame, wsChild | wsVisible | cbrsAlignTop | cbrsTooltips));
    // The 0 stands for a separator, which takes an index of its own but has no widget, so 57651 is
    // button 2.
    const uint32_t ids[] = {57650, 0, 57651};
    ASSERT_TRUE(bar.setButtons(ids, 3));
    bar.setButtonInfo(1, 0, tbbsSeparator, 12);
    EXPECT_EQ(12, bar.itemRect(1).width());
    EXPECT_EQ(bar.itemRect(0).right, bar.itemRect(1).left);
    EXPECT_EQ(nullptr, bar.buttonWidget(1));
    QAbstractButton* cascade = bar.buttonWidget(0);
    ASSERT_NE(nullptr, cascade);
    EXPECT_EQ("Cascade", cascade->toolTip().toStdString());
    // Enables or disables each button by whether the frame handles its command. It has to come
    // before the click, because Qt ignores click() on a disabled button.
    bar.updateButtons();
    EXPECT_TRUE(cascade->isEnabled());
    EXPECT_FALSE(bar.buttonWidget(2)->isEnabled()) << "nobody runs 57651";
    cascade->click();
    EXPECT_EQ(1, frame.cascades);
    frame.RecalcLayout();
    EXPECT_EQ(0, bar.windowRect().top);
    EXPECT_EQ(bar.CalcFixedLayout(false, true).cy, bar.windowRect().height());
}

namespace {
// Counts the paint events of a widget.
class paintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so it is still drawn while being counted.
        return false;
    }
};
}

TEST(toolBar, AButtonWhoseCommandIsNoLongerCheckedIsDrawnAgainUnchecked)
{
    testFrame frame;
    int checked = 1;
    // Captures checked by reference, so changing the variable is enough for the next updateButtons
    // to see the new state.
    frame.onUpdate(57650, [&](gcommandUi& ui) { ui.setCheck(checked); });
    ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 900, 300}, nullptr));
    gtoolBar bar;
    ASSERT_TRUE(bar.create(&frame, wsChild | wsVisible | cbrsAlignTop));
    const uint32_t ids[] = {57650};
    ASSERT_TRUE(bar.setButtons(ids, 1));
    frame.RecalcLayout();
    bar.updateButtons();
    QAbstractButton* button = bar.buttonWidget(0);
    ASSERT_TRUE(button->isChecked());
    // Lets the paints of showing and first checking the button pass, so the counter, installed
    // afterwards, sees only those that follow the uncheck.
    processEventsFor(50);
    paintCounter counter;
    button->installEventFilter(&counter);
    checked = 0;
    bar.updateButtons();
    processEventsFor(50);
    button->removeEventFilter(&counter);
    EXPECT_FALSE(button->isChecked());
    EXPECT_GT(counter.paints, 0) << "the check stays drawn otherwise";
}

namespace {
// The bar does not move by itself: its position changes only when this handler calls setScrollPos.
// Each code is recorded before the choice, so refused actions appear in codes too.
class scrolled : public gwindow {
public:
    void OnVScroll(uint32_t code, int32_t position) override
    {
        codes.push_back(code);
        if (code == sbThumbTrack)
            setScrollPos(sbVert, position);
        else if (code == sbLineDown)
            setScrollPos(sbVert, scrollPos(sbVert) + 1);
        // Other actions are refused: the bar stays where it is.
    }
    std::vector<uint32_t> codes;
};
}

TEST(scrollBars, ABarShowsWhileItsRangeExceedsItsPageAndKeepsTheHandlersPosition)
{
    testFrame frame;
    ASSERT_TRUE(frame.create(frameClass, "", wsVisible, {0, 0, 300, 200}, nullptr));
    scrolled w;
    ASSERT_TRUE(w.create(frameClass, "", wsChild | wsVisible, {0, 0, 200, 100}, &frame));
    EXPECT_FALSE(w.hasScrollBar(sbVert));
    // A range of 0 to 49 with a page of 10 has its last position at 49 - 10 + 1 = 40, where the
    // page shows 40 to 49. The bar takes its width from the client area.
    w.setScrollInfo(sbVert, {0, 49, 10, 0});
    EXPECT_TRUE(w.hasScrollBar(sbVert));
    EXPECT_EQ(200 - gwindow::scrollBarSize(sbVert), w.clientRect().width());
    EXPECT_EQ(40, w.scrollLimit(sbVert));
    w.setScrollPos(sbVert, 99);
    EXPECT_EQ(40, w.scrollPos(sbVert)) << "never past the limit";
    w.setScrollPos(sbVert, 5);
    // From 5, the line down moves to 6, the page down is refused and leaves 6, and the thumb track
    // sets 30.
    w.scrollBarAction(sbVert, sbLineDown);
    w.scrollBarAction(sbVert, sbPageDown);
    w.scrollBarAction(sbVert, sbThumbTrack, 30);
    EXPECT_EQ((std::vector<uint32_t>{sbLineDown, sbPageDown, sbThumbTrack}), w.codes);
    EXPECT_EQ(30, w.scrollPos(sbVert));
    // The range 0 to 9 holds 10 positions, as many as the page, so the limit is 0: the bar goes,
    // the client gets its full width back and the requested position 3 becomes 0.
    w.setScrollInfo(sbVert, {0, 9, 10, 3});
    EXPECT_FALSE(w.hasScrollBar(sbVert)) << "a page that holds the whole range";
    EXPECT_EQ(200, w.clientRect().width());
    EXPECT_EQ(0, w.scrollPos(sbVert));
}
