/*
 * Runs one drag or resize at a time as a state machine that goes from idle to dragging or resizing
 * and back. A start method takes the mouse capture and sets up candidate rectangles in screen
 * coordinates; later mouse events apply their distance from lastPoint to them, pick the dock bar
 * they touch and redraw the outline. Letting the button go hands the final rectangle to the dock
 * site, which docks or floats the bar. Because moves are applied as differences, the rectangles
 * and lastPoint must change together.
 */
#include "ui/docking/dkBarTracker.h"

#include <algorithm>
#include <cstdlib>

#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDockBar.h"
#include "ui/docking/dkDrawMetrics.h"
#include "ui/docking/dkMDIFrameWnd.h"
#include "ui/docking/dkMiniDockFrameWnd.h"

namespace {
// A floating bar dragged less than this (in x and y together) stays floating.
constexpr int32_t floatSlack = 4;

// Order matters: canDock returns the first match, so at a corner top and bottom win over left and
// right.
const uint32_t dockSides[] = {idwDockBarTop, idwDockBarBottom, idwDockBarLeft, idwDockBarRight};

grect sized(gpoint at, gsize s) { return {at.x, at.y, at.x + s.cx, at.y + s.cy}; }

void shift(grect& r, int32_t dx, int32_t dy) { r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Moves the rectangle just enough for it to hold the point.
void holdPoint(grect& r, gpoint p)
{
    // Right and bottom lie outside the rectangle, hence the + 1: with left 0, right 100 and x 120
    // the shift is 21, giving 21 to 121, so 120 is the last column inside.
    if (p.x < r.left)
        shift(r, p.x - r.left, 0);
    else if (p.x >= r.right)
        shift(r, p.x - r.right + 1, 0);
    if (p.y < r.top)
        shift(r, 0, p.y - r.top);
    else if (p.y >= r.bottom)
        shift(r, 0, p.y - r.bottom + 1);
}

// A floating frame's rectangle for a bar of that screen rectangle.
grect frameAround(const grect& bar)
{
    const DKDrawMetrics& m = dkMetrics();
    grect r = DKMiniDockFrameWnd::calcWindowRect(bar);
    r.inflate(-m.borderWidth, -m.borderHeight);
    return r;
}

// Sum of both axes, not a straight line: a move of 3 across and 2 down counts as 5, already past
// floatSlack.
int32_t distance(gpoint a, gpoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }
}

DKBarTracker::DKBarTracker(DKControlBar& bar) : gdockContext(bar) {}

DKBarTracker::~DKBarTracker()
{
    // Releases only the outline and the capture: no dock site is looked up as in endTracking and
    // no size is written back as in cancel. With state already idle, a cancel set off by the
    // release returns at once.
    if (state != idle) {
        state = idle;
        outline.erase();
        if (captureWindow() == &bar)
            releaseCapture();
    }
}

// The cast holds because the constructor takes nothing but a DKControlBar.
DKControlBar& DKBarTracker::libraryBar() { return static_cast<DKControlBar&>(bar); }

DKMDIFrameWnd* DKBarTracker::dockSite() const
{
    // The owner comes first because it stays the docking frame while the bar sits in a floating
    // one. Failing that, a mini frame is asked for its site, and last the parent frame itself may
    // be the site. Null means the bar can neither dock nor float.
    if (auto* site = dynamic_cast<DKMDIFrameWnd*>(bar.owner()); site && site->exists())
        return site;
    gframeWindow* frame = bar.parentFrame();
    if (auto* mini = dynamic_cast<DKMiniDockFrameWnd*>(frame))
        return mini->dockSite() && mini->dockSite()->exists() ? mini->dockSite() : nullptr;
    auto* site = dynamic_cast<DKMDIFrameWnd*>(frame);
    return site && site->exists() ? site : nullptr;
}

bool DKBarTracker::barHorizontal() const
{
    bool horz = (bar.barStyle() & cbrsOrientHorz) != 0;
    return flip ? !horz : horz;
}

bool DKBarTracker::beginTracking()
{
    // Another window holding the mouse keeps it: nothing starts.
    if (state != idle || !bar.exists() || !dockSite() || (captureWindow() && captureWindow() != &bar))
        return false;
    // The callback turns a lost capture into a cancel. The state is still idle here, so the caller
    // must set it straight after a true result; until then cancel does nothing.
    setCapture(bar, [this] { cancel(); });
    flip = forceFloat = false;
    return true;
}

void DKBarTracker::endTracking()
{
    // Idle comes before the release so that a cancel arriving through the capture callback finds
    // nothing to do. The candidate rectangles and lastPoint are left alone, since endDrag and
    // endResize still read them afterwards.
    state = idle;
    outline.erase();
    outlineRect = {};
    if (captureWindow() == &bar)
        releaseCapture();
    if (DKMDIFrameWnd* site = dockSite())
        site->SetMessageString(idsIdleMessage);
}

void DKBarTracker::StartDrag(gpoint point)
{
    if (!beginTracking())
        return;
    state = dragging;
    startPoint = lastPoint = point;
    rowUnderMouse = -1;
    if (DKMDIFrameWnd* site = dockSite())
        site->SetMessageString(idsPrompt);

    grect window = screenRectOf(bar);
    gpoint corner{window.left, window.top};
    uint32_t style = bar.barStyle();
    // A dynamic bar has a single floating shape, so both frames share it. A fixed bar floats in
    // the same shape it docks in, one for each orientation. Any other bar keeps its present window
    // for the current orientation and asks the layout only for the other one.
    if (style & cbrsSizeDynamic) {
        dragHorz = sized(corner, bar.CalcDynamicLayout(0, lmHorzDock | lmHorz));
        dragVert = sized(corner, bar.CalcDynamicLayout(0, lmVertDock));
        frameHorz = frameVert = sized(corner, bar.CalcDynamicLayout(0, lmHorz | lmMruWidth));
    } else if (style & cbrsSizeFixed) {
        frameHorz = dragHorz = sized(corner, bar.CalcDynamicLayout(-1, lmHorzDock | lmHorz));
        frameVert = dragVert = sized(corner, bar.CalcDynamicLayout(-1, lmVertDock));
    } else {
        if (style & cbrsOrientHorz) {
            dragHorz = window;
            // Centres the turned shape on the mouse, taking the present height as its likely
            // width: with height 30 and the mouse at x 200 it starts at 185.
            dragVert = sized({point.x - window.height() / 2, window.top}, bar.CalcDynamicLayout(-1, lmVertDock));
        } else {
            dragVert = window;
            dragHorz = sized({window.left, point.y - window.width() / 2}, bar.CalcDynamicLayout(-1, lmHorzDock | lmHorz));
        }
        frameHorz = dragHorz;
        frameVert = dragVert;
    }
    // Up to here both hold the bar's own rectangle; from here on they hold that of the floating
    // frame around it.
    frameHorz = frameAround(frameHorz);
    frameVert = frameAround(frameVert);
    // A candidate may be much smaller than the window and miss the mouse: grabbed 280 pixels from
    // the left, a 40 wide shape moves right by 241 to stay under the pointer.
    for (grect* r : {&dragHorz, &dragVert, &frameHorz, &frameVert})
        holdPoint(*r, point);
    dockBarUnderMouse = dockingUnderMouse(point);
    // The point equals lastPoint, so nothing shifts and this only draws the first outline.
    moveTo(point);
}

void DKBarTracker::StartResize(int hit, gpoint point)
{
    if (!beginTracking())
        return;
    state = resizing;
    hitCode = hit;
    lastPoint = startPoint = point;
    // Must be saved before stretchTo, which commits new sizes into floatingSize on each move.
    floatingBefore = libraryBar().floatingSize;
    grect window = screenRectOf(bar);
    gsize f = bar.CalcDynamicLayout(0, lmHorz | lmMruWidth);
    dragHorz = dragVert = sized({window.left, window.top}, f);
    frameHorz = frameAround(dragVert);
    // While resizing the rectangles change roles: dragVert is the bar, frameHorz its frame, and
    // frameVert carries only the frame's extra width and height in right and bottom. A 200 by 100
    // bar in a 208 by 124 frame gives 8 and 24.
    frameVert = {0, 0, frameHorz.width() - dragVert.width(), frameHorz.height() - dragVert.height()};
    stretchTo(point);
}

gdockBar* DKBarTracker::canDock(const grect& rect, uint32_t sides) const
{
    DKMDIFrameWnd* site = dockSite();
    if (!site || !(sides & cbrsAlignAny))
        return nullptr;
    for (uint32_t id : dockSides) {
        gdockBar* dock = site->dockBarOf(id);
        // The dock bar and the requested sides must have an alignment bit in common; a hidden dock
        // bar is passed over.
        if (!dock || !dock->isVisible() || !(dock->barStyle() & sides & cbrsAlignAny))
            continue;
        grect area = screenRectOf(*dock);
        // An empty side still takes a bar dropped on its edge.
        if (area.width() == 0)
            ++area.right;
        if (area.height() == 0)
            ++area.bottom;
        if (area.intersects(rect))
            return dock;
    }
    return nullptr;
}

gdockBar* DKBarTracker::dockingUnderMouse(gpoint mouse) const
{
    if (forceFloat)
        return nullptr;
    uint32_t allowed = bar.dockStyle();
    bool horz = barHorizontal();
    gdockBar* found;
    // The bar's present orientation is tried first. A horizontal shape docks on overlap alone,
    // while a vertical one also needs the mouse itself inside the dock bar.
    if (horz) {
        found = canDock(dragHorz, allowed & cbrsOrientHorz);
    } else {
        found = canDock(dragVert, allowed & cbrsOrientVert);
        if (found && !screenRectOf(*found).contains(mouse.x, mouse.y))
            found = nullptr;
    }
    // The other orientation is taken only if both shapes touch the same dock bar, so the bar
    // doesn't turn when just one of them grazes a side. With flip set the user has chosen the
    // orientation and this step is skipped.
    if (!found && !flip) {
        uint32_t other = allowed & (horz ? cbrsOrientVert : cbrsOrientHorz);
        gdockBar* byVert = canDock(dragVert, other);
        found = byVert == canDock(dragHorz, other) ? byVert : nullptr;
    }
    return found;
}

void DKBarTracker::moveTo(gpoint point)
{
    int32_t dx = point.x - lastPoint.x, dy = point.y - lastPoint.y;
    // All four move together, so whichever shape is picked later is already in place. The key
    // handlers pass lastPoint itself, which moves nothing but decides the dock bar again.
    for (grect* r : {&dragHorz, &dragVert, &frameHorz, &frameVert})
        shift(*r, dx, dy);
    lastPoint = point;
    gdockBar* now = dockingUnderMouse(point);
    if (now != dockBarUnderMouse)
        rowUnderMouse = -1; // a row of another dock bar
    dockBarUnderMouse = now;
    drawOutline();
}

void DKBarTracker::drawOutline()
{
    bool floatingOutline = dockBarUnderMouse == nullptr || state == resizing;
    grect r;
    if (!floatingOutline) {
        bool vertical = (dockBarUnderMouse->barStyle() & cbrsOrientVert) != 0;
        // A floating bar that has hardly moved keeps its floating outline even over a dock bar;
        // endDrag applies the same test, so the outline matches the result.
        if (bar.isFloating() && distance(lastPoint, startPoint) <= floatSlack) {
            floatingOutline = true;
        } else {
            grect drag = vertical ? dragVert : dragHorz;
            if (auto* dk = dynamic_cast<DKDockBar*>(dockBarUnderMouse)) {
                // The row and the last shape are carried from one call to the next, and the dock
                // bar works in its own client coordinates, hence the conversions both ways.
                grect shaped = dk->CalcDropRect(&bar, screenToClient(*dk, drag), screenToClient(*dk, lastPoint), rowUnderMouse,
                                                lastShaped, lastShapedPoint);
                r = clientToScreen(*dk, shaped);
            } else {
                r = drag;
            }
            r.inflate(-1, -1);
            outlineBorder = {1, 1};
        }
    }
    if (floatingOutline) {
        // During a resize frameHorz is the real frame and frameVert holds only border sizes, so
        // orientation must not choose here.
        r = state == resizing || barHorizontal() ? frameHorz : frameVert;
        outlineBorder = {DKMiniDockFrameWnd::borderSize - 1, DKMiniDockFrameWnd::borderSize - 1};
        rowUnderMouse = -1;
    }
    outlineRect = r;
    outlineFloating = floatingOutline;
    outline.drawOnScreen(r, outlineBorder, !floatingOutline);
}

void DKBarTracker::stretchTo(gpoint point)
{
    int32_t dx = point.x - lastPoint.x, dy = point.y - lastPoint.y;
    const int h = hitCode;
    // Corner codes appear in both lines: 13 sets left and top, so two edges move at once.
    bool left = h == 10 || h == 13 || h == 16, right = h == 11 || h == 14 || h == 17;
    bool top = h == 12 || h == 13 || h == 14, bottom = h == 15 || h == 16 || h == 17;
    const int32_t borderX = frameVert.right, borderY = frameVert.bottom;
    if (left)
        dragVert.left += dx;
    else if (right)
        dragVert.right += dx;
    if (top)
        dragVert.top += dy;
    else if (bottom)
        dragVert.bottom += dy;
    // Pulling an edge past the opposite one gives a negative length, which is committed as 0.
    if (left || right)
        bar.CalcDynamicLayout(std::max(0, dragVert.width()), lmHorz | lmCommit);
    if (top || bottom)
        bar.CalcDynamicLayout(std::max(0, dragVert.height()), lmHorz | lmLengthY | lmCommit);
    // The bar has the last word on its size, so the moved edge is placed again from the fixed one.
    // With the bar's right at 300, the frame's at 304, a border of 8 and an answer of 120, the
    // bar's left becomes 180 and the frame's 176.
    gsize s = bar.CalcDynamicLayout(-1, lmHorz);
    if (left) {
        dragVert.left = dragVert.right - s.cx;
        frameHorz.left = frameHorz.right - s.cx - borderX;
    } else if (right) {
        dragVert.right = dragVert.left + s.cx;
        frameHorz.right = frameHorz.left + s.cx + borderX;
    }
    if (top) {
        dragVert.top = dragVert.bottom - s.cy;
        frameHorz.top = frameHorz.bottom - s.cy - borderY;
    } else if (bottom) {
        dragVert.bottom = dragVert.top + s.cy;
        frameHorz.bottom = frameHorz.top + s.cy + borderY;
    }
    lastPoint = point;
    drawOutline();
}

bool DKBarTracker::checkCapture()
{
    if (state == idle)
        return false;
    // The capture went elsewhere without telling (the platform's grab taken away).
    if (captureWindow() != &bar) {
        if (state != idle)
            cancel();
        return false;
    }
    return true;
}

void DKBarTracker::mouseMove(gpoint point)
{
    if (!checkCapture())
        return;
    if (state == dragging)
        moveTo(point);
    else
        stretchTo(point);
}

void DKBarTracker::leftButtonUp(gpoint point)
{
    if (!checkCapture())
        return;
    // Let go where no screen is: nothing could be seen there, so nothing moves.
    if (!onAnyScreen(point)) {
        cancel();
        return;
    }
    if (state == dragging) {
        // The release may come at a point no move event reported; the drop must use that position.
        if (point != lastPoint)
            moveTo(point);
        endDrag();
    } else {
        if (point != lastPoint)
            stretchTo(point);
        endResize();
    }
}

void DKBarTracker::rightButtonDown()
{
    if (state != idle)
        cancel();
}

bool DKBarTracker::keyDown(uint32_t key)
{
    if (!checkCapture())
        return false;
    if (key == vkEscape) {
        cancel();
        return true;
    }
    // The modifiers act only on a drag. Every other key is still answered with true, so it's taken
    // for as long as tracking lasts.
    if (state == dragging && (key == vkControl || key == vkShift)) {
        (key == vkControl ? forceFloat : flip) = true;
        moveTo(lastPoint);
    }
    return true;
}

bool DKBarTracker::keyUp(uint32_t key)
{
    if (!checkCapture())
        return false;
    if (state == dragging && (key == vkControl || key == vkShift)) {
        (key == vkControl ? forceFloat : flip) = false;
        moveTo(lastPoint);
    }
    return true;
}

void DKBarTracker::cancel()
{
    // Makes the call harmless at any time, which the capture callback and the bar's OnDestroy rely
    // on.
    if (state == idle)
        return;
    if (state == resizing)
        libraryBar().floatingSize = floatingBefore; // the moves committed sizes as they went
    endTracking();
}

void DKBarTracker::endDrag()
{
    DKMDIFrameWnd* site = dockSite();
    gdockBar* dock = dockBarUnderMouse;
    bool floating = bar.isFloating();
    bool horz = barHorizontal();
    // Tracking ends before the site is called, so docking and floating run with the capture
    // released and the tracker idle.
    endTracking();
    if (!site)
        return;
    if (dock && (!floating || distance(lastPoint, startPoint) > floatSlack)) {
        grect drop = (dock->barStyle() & cbrsOrientVert) ? dragVert : dragHorz;
        uint32_t id = dock->id();
        // Only the ids in this range are remembered for ToggleDocking. The rectangle is kept in
        // the dock bar's client coordinates, so it still fits after the frame has moved.
        if (id >= idwDockBarTop && id <= idwDockBarBottom) {
            mruDockId = id;
            mruDockRect = screenToClient(*dock, drop);
        }
        if (floating)
            if (auto* dk = dynamic_cast<DKDockBar*>(dock))
                dk->setLastResized(&bar);
        site->DockControlBar(&bar, dock, &drop);
        site->RecalcLayout(true);
        return;
    }
    uint32_t several = bar.dockStyle() & cbrsFloatMulti;
    uint32_t style;
    gpoint at;
    // A dynamic bar floats as top aligned whatever its orientation, matching the single frame
    // shape StartDrag gave it.
    if ((bar.barStyle() & cbrsSizeDynamic) || horz) {
        style = cbrsAlignTop | several;
        at = {frameHorz.left, frameHorz.top};
    } else {
        style = cbrsAlignLeft | several;
        at = {frameVert.left, frameVert.top};
    }
    mruFloatStyle = style;
    mruFloatPos = at;
    site->FloatControlBar(&bar, at, style);
}

void DKBarTracker::endResize()
{
    DKMDIFrameWnd* site = dockSite();
    endTracking();
    // dragVert already has the size the bar agreed to in stretchTo. The frame's corner goes along
    // because pulling the left or top edge moves it.
    bar.CalcDynamicLayout(std::max(0, dragVert.width()), lmHorz | lmCommit);
    bar.CalcDynamicLayout(std::max(0, dragVert.height()), lmHorz | lmLengthY | lmCommit);
    if (site)
        site->FloatControlBar(&bar, {frameHorz.left, frameHorz.top},
                              cbrsAlignTop | cbrsSizeDynamic | (bar.dockStyle() & cbrsFloatMulti));
}

void DKBarTracker::ToggleDocking()
{
    DKMDIFrameWnd* site = dockSite();
    gdockBar* dock = bar.dockBar();
    if (!site || !dock || state != idle)
        return;
    if (!bar.isFloating()) {
        gpoint at = mruFloatPos;
        // With no floating position to return to, the bar floats right over the place where it was
        // last dropped.
        if (at.x < 0 || at.y < 0) {
            grect docked = clientToScreen(*dock, mruDockRect);
            at = {docked.left, docked.top};
        }
        site->FloatControlBar(&bar, at, mruFloatStyle);
        return;
    }
    if (!(bar.dockStyle() & cbrsAlignAny))
        return;
    // Without a remembered dock bar the target stays null and the rectangle is passed on
    // unconverted.
    gdockBar* target = mruDockId ? site->dockBarOf(mruDockId) : nullptr;
    grect drop = target ? clientToScreen(*target, mruDockRect) : mruDockRect;
    site->ReDockControlBar(&bar, target, &drop);
    site->RecalcLayout(true);
}
