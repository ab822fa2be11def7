/*
 * Keeps three sizes for a bar, docked horizontally, docked vertically and floating, and answers
 * layout queries from them. Mouse and key handlers start a drag or toggle docking while the
 * tracker is idle and otherwise forward events to it, with points turned into screen coordinates;
 * without a tracker they do nothing. The tracker in turn calls CalcDynamicLayout to read candidate
 * sizes and, with lmCommit, to store them.
 */
#include "ui/docking/dkControlBar.h"

#include <algorithm>

#include "ui/docking/dkBarTracker.h"
#include "ui/docking/dkDrawMetrics.h"

DKControlBar::DKControlBar() = default;
DKControlBar::~DKControlBar() = default;

bool DKControlBar::Create(gwindow* parent, const gstr& title, uint32_t barStyle, uint32_t libraryStyle, uint32_t id)
{
    // Stored before the window exists, so an OnSize during creation already sees the margin bit.
    libraryStyleBits = libraryStyle;
    // Created hidden and shown afterwards, so that showing it doesn't activate it.
    if (!createBar(parent, title, barStyle & ~wsVisible, {}, id))
        return false;
    if (barStyle & wsVisible)
        showWindow(swShowNoActivate);
    gsize defaults = dkMetrics().defaultBarSize;
    horzDockedSize = vertDockedSize = floatingSize = defaults;
    return true;
}

void DKControlBar::EnableDocking(uint32_t dockStyle)
{
    setDockStyle(dockStyle & (cbrsAlignAny | cbrsFloatMulti));
    // A context already there is kept, so calling this again can't replace a tracker in the middle
    // of a drag.
    if (!dockContext())
        setDockContext(makeDragTracker());
    // Floating puts the bar under another frame; the owner is what lets the tracker's dockSite
    // find the original one.
    if (!owner())
        setOwnerWindow(parent());
}

std::unique_ptr<gdockContext> DKControlBar::makeDragTracker() { return std::make_unique<DKBarTracker>(*this); }

// Null when docking was never enabled or the context is of another kind, so callers must test it.
DKBarTracker* DKControlBar::tracker() const { return dynamic_cast<DKBarTracker*>(dockContext()); }

void DKControlBar::OnLButtonDown(uint32_t, gpoint at)
{
    DKBarTracker* t = tracker();
    // A bar that sits in no dock bar can't be dragged, and a press during tracking doesn't start a
    // second drag.
    if (t && !t->tracking() && dockBar())
        t->StartDrag(clientToScreen(*this, at));
}

void DKControlBar::OnLButtonDblClk(uint32_t, gpoint)
{
    DKBarTracker* t = tracker();
    if (t && !t->tracking() && dockBar())
        t->ToggleDocking();
}

void DKControlBar::OnLButtonUp(uint32_t, gpoint at)
{
    if (DKBarTracker* t = tracker(); t && t->tracking())
        t->leftButtonUp(clientToScreen(*this, at));
}

void DKControlBar::OnMouseMove(uint32_t, gpoint at)
{
    if (DKBarTracker* t = tracker(); t && t->tracking())
        t->mouseMove(clientToScreen(*this, at));
}

void DKControlBar::OnRButtonDown(uint32_t, gpoint)
{
    if (DKBarTracker* t = tracker(); t && t->tracking())
        t->rightButtonDown();
}

bool DKControlBar::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    DKBarTracker* t = tracker();
    // False while idle, which leaves the key to whoever else handles it.
    return t && t->tracking() && t->keyDown(key);
}

bool DKControlBar::OnKeyUp(uint32_t key, uint32_t, uint32_t)
{
    DKBarTracker* t = tracker();
    return t && t->tracking() && t->keyUp(key);
}

void DKControlBar::OnDestroy()
{
    // The window goes (its frame destroyed, say) in the middle of a drag: the drag ends.
    if (DKBarTracker* t = tracker())
        t->cancel();
    // The cancel has to come first, as it still looks up the dock site through this bar.
    gcontrolBar::OnDestroy();
}

gsize DKControlBar::CalcDynamicLayout(int32_t length, uint32_t mode)
{
    if (mode & lmStretch) {
        // A share that is a whole number of pixels stays whole despite the float's rounding.
        double share = static_cast<double>(stretchFactor) * length;
        // A factor of 0.7 held as a float times 10 gives 6.9999999, which the cast would cut to 6;
        // the small push makes it 7. The clamp comes before the cast because converting a double
        // outside the int range is undefined.
        length = static_cast<int32_t>(std::clamp(share + (share < 0 ? -1e-3 : 1e-3), -2147483647.0, 2147483647.0));
    }
    // Without lmCommit the length has no effect, so the tracker can ask with 0 or -1 and change
    // nothing.
    if (mode & lmCommit) {
        // A stored size never goes below nothing or beyond what a window can be.
        int32_t stored = std::clamp(length, 0, 32767);
        bool across = (mode & lmLengthY) != 0;
        // A mode with neither dock bit means the floating size. With lmLengthY a length of 90
        // becomes its height; without it, the width, which mruWidth also records.
        if (mode & lmHorzDock)
            (across ? horzDockedSize.cy : horzDockedSize.cx) = stored;
        else if (mode & lmVertDock)
            (across ? vertDockedSize.cy : vertDockedSize.cx) = stored;
        else if (across)
            floatingSize.cy = stored;
        else
            floatingSize.cx = mruWidth = stored;
    }
    // Read after the commit, so a storing call gets back the clamped value.
    if (mode & lmHorzDock)
        return horzDockedSize;
    if (mode & lmVertDock)
        return vertDockedSize;
    return floatingSize;
}

void DKControlBar::GetInsideRect(grect& rect) const
{
    rect = clientRect();
    // Takes 10 pixels off each side: a 300 by 100 client area leaves 280 by 80 starting at 10, 10.
    // OnSize subtracts the same 20 in total, so the two must change together.
    if (libraryStyleBits & dkInnerMargin)
        rect.inflate(-10, -10);
}

void DKControlBar::DoPaint(gdeviceContext& dc)
{
    uint32_t style = barStyle();
    if (!(style & cbrsBorderAny))
        return;
    const DKDrawMetrics& m = dkMetrics();
    grect r = clientRect();
    // The side lines stop short of the top and bottom borders where those are drawn.
    int32_t lineTop = (style & cbrsBorderTop) ? r.top + m.borderHeight : r.top;
    int32_t lineBottom = (style & cbrsBorderBottom) ? r.bottom - m.borderHeight : r.bottom;
    bool deep = (style & cbrsBorder3d) != 0;
    // A 3D border is two pixels thick, so its first line starts one further in: with right at 100
    // the columns are 98 and 99, otherwise just 99.
    int32_t lastColumn = r.right - (deep ? 2 : 1);
    int32_t lastRow = r.bottom - (deep ? 2 : 1);
    if (style & cbrsBorderLeft)
        dc.fillSolidRect({r.left, lineTop, r.left + 1, lineBottom}, m.face);
    if (style & cbrsBorderTop)
        dc.fillSolidRect({r.left, r.top, r.right, r.top + 1}, m.face);
    if (style & cbrsBorderRight)
        dc.fillSolidRect({lastColumn, lineTop, lastColumn + 1, lineBottom}, m.face);
    if (style & cbrsBorderBottom)
        dc.fillSolidRect({r.left, lastRow, r.right, lastRow + 1}, m.face);
    if (deep) {
        if (style & cbrsBorderLeft)
            dc.fillSolidRect({r.left + 1, lineTop, r.left + 2, lineBottom}, m.face);
        if (style & cbrsBorderTop)
            dc.fillSolidRect({r.left, r.top + 1, r.right, r.top + 2}, m.face);
        if (style & cbrsBorderRight)
            dc.fillSolidRect({r.right - 1, lineTop, r.right, lineBottom}, m.face);
        if (style & cbrsBorderBottom)
            dc.fillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, m.face);
    }
}

bool DKControlBar::OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui)
{
    // The bar's own handling goes first; only a command it leaves goes on to the parent frame, and
    // with no frame the answer is false.
    if (gcontrolBar::OnCmdMsg(id, code, ui))
        return true;
    gframeWindow* site = parentFrame();
    return site && site->OnCmdMsg(id, code, ui);
}

void DKControlBar::OnSize(uint32_t type, int32_t cx, int32_t cy)
{
    if (type != sizeMinimized && cx > 0 && cy > 0 && (libraryStyleBits & dkInnerMargin)) {
        // Stops at 0 for a bar narrower than the margins: 15 becomes 0, not -5. Minimised or empty
        // sizes pass through unchanged.
        cx = cx > 20 ? cx - 20 : 0;
        cy = cy > 20 ? cy - 20 : 0;
    }
    gcontrolBar::OnSize(type, cx, cy);
}
