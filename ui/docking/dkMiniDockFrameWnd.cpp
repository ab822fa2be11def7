/*
 * Runs the small frame as a window that paints its own borders and caption inside its client area
 * and works out for itself what a press there hits. Layout goes through the base frame's
 * repositionBars with innerRect as the space to fill, either into the present size (RecalcLayout)
 * or after sizing the window to its bars (FitAndMove). The fitting flag keeps the two from running
 * inside each other or during Create. Mouse input goes to the first bar's tracker, or else moves
 * the whole frame under the mouse capture, with movingFrame as the state shared by the mouse and
 * key handlers.
 */
#include "ui/docking/dkMiniDockFrameWnd.h"

#include <algorithm>

#include "ui/docking/dkBarTracker.h"
#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDrawMetrics.h"
#include "ui/docking/dkMDIFrameWnd.h"

namespace {
const char frameClass[] = "MORVIK_MiniDockFrame";

// The class is registered at the first call; later calls find it by its name.
const char* windowClass()
{
    if (!findWindowClass(frameClass)) {
        gwindowClassInfo info;
        info.name = frameClass;
        info.style = csDblClks;
        info.hasBackground = true;
        info.background = gsystemColour::buttonFace;
        info.arrowCursor = true;
        registerWindowClass(info);
    }
    return frameClass;
}

// Null for no bar, and for a bar whose dock context is of another kind.
DKBarTracker* trackerOf(gcontrolBar* bar) { return bar ? dynamic_cast<DKBarTracker*>(bar->dockContext()) : nullptr; }
}

DKMiniDockFrameWnd::DKMiniDockFrameWnd() = default;

// releaseCapture drops the lost handler without calling it; that handler holds this frame's
// address.
DKMiniDockFrameWnd::~DKMiniDockFrameWnd()
{
    if (movingFrame && captureWindow() == this)
        releaseCapture();
}

// While fitting is set, RecalcLayout returns at once, so sizes that arrive during creation do not
// lay out a dock bar that is still to be made.
bool DKMiniDockFrameWnd::Create(DKMDIFrameWnd* parent, uint32_t barStyle)
{
    fitting = true;
    site = parent;
    // The two styles differ in mfsMoveFrame (0x0800) alone; both hold fwsSnapToBars (0x1000),
    // which FitAndMove tests. The window stays hidden until showWindow is called, for example
    // through pendingShow.
    uint32_t style = (barStyle & cbrsSizeDynamic) ? 0x80C83300 : 0x80C83B00;
    // The first size, 8 by 26, is just the borders and the caption around an empty bar area.
    if (!create(windowClass(), "", style & ~wsVisible, {0, 0, 2 * borderSize, 2 * borderSize + captionHeight}, parent)) {
        fitting = false;
        return false;
    }
    makeSelfFramedToolWindow(*this);
    // The floating dock bar is aligned left for bars of the left or right side and top for others;
    // of the remaining bar style just cbrsFloatMulti is handed on.
    uint32_t dockStyle =
        ((barStyle & (cbrsAlignLeft | cbrsAlignRight)) ? cbrsAlignLeft : cbrsAlignTop) | (barStyle & cbrsFloatMulti);
    bool made = floatingBar.Create(this, dockStyle | wsChild | wsVisible, idwDockBarFloat);
    fitting = false;
    return made;
}

// Entries without a bar, such as row ends and placeholders, are passed over.
gcontrolBar* DKMiniDockFrameWnd::firstBar() const
{
    for (const gdockEntry& e : floatingBar.entries())
        if (e.bar)
            return e.bar;
    return nullptr;
}

// A bar area {0, 0, 100, 50} gives {-4, -22, 104, 54}, a window of 108 by 76.
grect DKMiniDockFrameWnd::calcWindowRect(const grect& client)
{
    return {client.left - borderSize, client.top - borderSize - captionHeight, client.right + borderSize,
            client.bottom + borderSize};
}

// Undoes calcWindowRect: a client of 108 by 76 gives {4, 22, 104, 72}. The max calls keep the
// rectangle from turning inside out when the frame is smaller than its borders.
grect DKMiniDockFrameWnd::innerRect() const
{
    grect r = clientRect();
    return {r.left + borderSize, r.top + borderSize + captionHeight, std::max(r.left + borderSize, r.right - borderSize),
            std::max(r.top + borderSize + captionHeight, r.bottom - borderSize)};
}

int DKMiniDockFrameWnd::hitTest(gpoint at) const
{
    grect r = clientRect();
    if (!r.contains(at.x, at.y))
        return htNowhere;
    bool left = at.x < borderSize, right = at.x >= r.right - borderSize;
    bool top = at.y < borderSize, bottom = at.y >= r.bottom - borderSize;
    if (left || right || top || bottom) {
        if (!(style() & wsThickFrame))
            return htBorder;
        // Corners reach a caption's height along each side, so that they are easy to take.
        bool nearTop = at.y < captionHeight, nearBottom = at.y >= r.bottom - captionHeight;
        bool nearLeft = at.x < captionHeight, nearRight = at.x >= r.right - captionHeight;
        // With captionHeight 18, a press at (2, 10) is on the left border and near the top, so it
        // gives htTopLeft.
        if (left)
            return nearTop ? htTopLeft : nearBottom ? htBottomLeft : htLeft;
        if (right)
            return nearTop ? htTopRight : nearBottom ? htBottomRight : htRight;
        if (top)
            return nearLeft ? htTopLeft : nearRight ? htTopRight : htTop;
        return nearLeft ? htBottomLeft : nearRight ? htBottomRight : htBottom;
    }
    // The borders are dealt with above. In a frame 108 wide, x from 86 to 103 is the close box and
    // x from 4 to 85 the caption.
    if (at.y < borderSize + captionHeight)
        return at.x >= r.right - borderSize - captionHeight ? htClose : htCaption;
    return htClient;
}

void DKMiniDockFrameWnd::RecalcLayout(bool)
{
    if (fitting || !exists())
        return;
    clearIdleFlags(idleLayout | idleNotify);
    grect inner = innerRect();
    repositionBars(false, nullptr, &inner, false);
    setWindowText(floatingBar.windowText());
    floatingBar.FlushRepaints();
    if (pendingShow >= 0) {
        // Cleared before the call, so that a layout started by the showing finds nothing left to
        // apply.
        int how = pendingShow;
        pendingShow = -1;
        showWindow(how);
    }
}

void DKMiniDockFrameWnd::FitAndMove(int32_t x, int32_t y, bool)
{
    if (fitting || !exists())
        return;
    fitting = true;
    clearIdleFlags(idleLayout | idleNotify);
    // Without this style the window keeps its size and place, and x and y go unused.
    if (!(style() & fwsSnapToBars)) {
        grect inner = innerRect();
        repositionBars(false, nullptr, &inner, false);
    } else {
        // A query pass in a practically unlimited area measures the bars without moving them. If
        // they need 100 by 50 at (200, 300), the window becomes {200, 300, 308, 376}.
        grect big{0, 0, 32767, 32767};
        gsize need;
        repositionBars(true, nullptr, &big, false, &need);
        grect window = calcWindowRect({0, 0, need.cx, need.cy});
        moveWindow({x, y, x + window.width(), y + window.height()}, false);
        // Read again after moveWindow, since it follows from the new client size.
        grect inner = innerRect();
        repositionBars(false, nullptr, &inner, false);
    }
    setWindowText(floatingBar.windowText());
    fitting = false;
}

void DKMiniDockFrameWnd::OnPaint(gdeviceContext& dc, const grect& area)
{
    gframeWindow::OnPaint(dc, area);
    const DKDrawMetrics& m = dkMetrics();
    grect r = clientRect();
    dc.fillSolidRect({r.left, r.top, r.right, r.top + 1}, m.highlight);
    dc.fillSolidRect({r.left, r.top, r.left + 1, r.bottom}, m.highlight);
    dc.fillSolidRect({r.right - 1, r.top, r.right, r.bottom}, m.frame);
    dc.fillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, m.frame);
    grect caption{borderSize, borderSize, r.right - borderSize, borderSize + captionHeight};
    dc.fillSolidRect(caption, dc.systemColour(gsystemColour::highlight));
    dc.setBackgroundMode(gbackgroundMode::transparent);
    dc.setTextColour(dc.systemColour(gsystemColour::highlightText));
    gstr title = windowText();
    // Ends a caption's height before the right edge, which keeps the title out of the close box.
    grect text{caption.left + 3, caption.top, caption.right - captionHeight, caption.bottom};
    dc.drawText(title.c_str(), title.length, text, 0x24 /* one line, centred vertically */);
    // The close box: a cross in the caption's last square.
    int32_t cx = caption.right - captionHeight + 5, cy = caption.top + 5, s = captionHeight - 10;
    dc.fillSolidRect({caption.right - captionHeight + 2, caption.top + 2, caption.right - 2, caption.bottom - 2}, m.face);
    // With s = 8, each step sets one pixel of the falling diagonal and one of the rising diagonal.
    for (int32_t i = 0; i < s; ++i) {
        dc.fillSolidRect({cx + i, cy + i, cx + i + 1, cy + i + 1}, 0);
        dc.fillSolidRect({cx + s - 1 - i, cy + i, cx + s - i, cy + i + 1}, 0);
    }
}

void DKMiniDockFrameWnd::bringToTop() { showWindow(swShowNoActivate); }

void DKMiniDockFrameWnd::OnLButtonDown(uint32_t, gpoint at)
{
    int hit = hitTest(at);
    if (hit == htNowhere || hit == htClient)
        return;
    bringToTop();
    if (hit == htClose) {
        OnClose();
        return;
    }
    bool severalBars = (floatingBar.barStyle() & cbrsFloatMulti) != 0;
    DKBarTracker* tracker = trackerOf(firstBar());
    gpoint screen = clientToScreen(*this, at);
    if (hit == htCaption && !severalBars && tracker) {
        tracker->StartDrag(screen);
        return;
    }
    // The codes from htLeft (10) to htBottomRight (17) are the sizing borders and corners;
    // htBorder and htClose lie outside that range.
    if (hit >= htLeft && hit <= htBottomRight && tracker) {
        tracker->StartResize(hit, screen);
        return;
    }
    if (hit == htCaption && !captureWindow()) {
        // A frame of several bars moves as a whole.
        movingFrame = true;
        moveStart = screen;
        moveFrom = windowRect();
        // If the capture is taken away, the move just ends and the frame stays where it is.
        setCapture(*this, [this] { movingFrame = false; });
    }
}

void DKMiniDockFrameWnd::OnMouseMove(uint32_t, gpoint at)
{
    if (!movingFrame)
        return;
    // Screen coordinates are needed because client coordinates shift along with the frame. The
    // offset is taken from the start of the move, so errors do not add up.
    gpoint screen = clientToScreen(*this, at);
    int32_t dx = screen.x - moveStart.x, dy = screen.y - moveStart.y;
    moveWindow({moveFrom.left + dx, moveFrom.top + dy, moveFrom.right + dx, moveFrom.bottom + dy}, false);
}

void DKMiniDockFrameWnd::OnLButtonUp(uint32_t flags, gpoint at)
{
    if (!movingFrame)
        return;
    // Applies the last position; it has to come before movingFrame is cleared, as OnMouseMove does
    // nothing without it.
    OnMouseMove(flags, at);
    movingFrame = false;
    if (captureWindow() == this)
        releaseCapture();
}

// Cancels a move by putting the frame back where it began.
void DKMiniDockFrameWnd::OnRButtonDown(uint32_t, gpoint)
{
    if (!movingFrame)
        return;
    movingFrame = false;
    moveWindow(moveFrom, false);
    if (captureWindow() == this)
        releaseCapture();
}

// Escape cancels like the right button. During a move the result is true for other keys too.
bool DKMiniDockFrameWnd::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags)
{
    if (movingFrame && key == vkEscape) {
        OnRButtonDown(flags, {});
        return true;
    }
    (void)repeat;
    return movingFrame;
}

void DKMiniDockFrameWnd::OnLButtonDblClk(uint32_t flags, gpoint at)
{
    bool severalBars = (floatingBar.barStyle() & cbrsFloatMulti) != 0;
    if (hitTest(at) == htCaption && !severalBars) {
        if (DKBarTracker* tracker = trackerOf(firstBar())) {
            // Re-docking may destroy this frame: nothing of it is touched afterwards.
            tracker->ToggleDocking();
            return;
        }
    }
    // Any other double-click counts as a plain press.
    OnLButtonDown(flags, at);
}

void DKMiniDockFrameWnd::OnClose()
{
    // Collected first, so that the loop below does not depend on the entries staying unchanged
    // while bars are hidden.
    std::vector<gcontrolBar*> bars;
    for (const gdockEntry& e : floatingBar.entries())
        if (e.bar)
            bars.push_back(e.bar);
    for (gcontrolBar* bar : bars) {
        if (site && site->exists())
            site->ShowControlBar(bar, false, false);
        else
            bar->showWindow(swHide);
    }
}

void DKMiniDockFrameWnd::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    // The right and bottom borders and the close box move with the size, so the whole frame is
    // drawn anew.
    invalidate();
    gframeWindow::OnSize(type, cx, cy);
}
