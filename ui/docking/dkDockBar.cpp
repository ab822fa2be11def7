/*
 * Arranges control bars in rows, with strips the user can drag to resize them. CalcFixedLayout
 * walks the entry list from index 1, measures a row up to its row end, then places its bars and
 * strips. Rows without library bars keep loose positions; rows with them share the length by
 * stretch factor. Docking, undocking and strip drags change the list or the bars' stored sizes and
 * ask the frame for a delayed layout, which does the placing. Bars to redraw collect in repaints
 * until FlushRepaints or the paint it triggers empties that list.
 */
#include "ui/docking/dkDockBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/docking/dkBarTracker.h"
#include "ui/docking/dkControlBar.h"
#include "ui/docking/dkDrawMetrics.h"

namespace {
// Layout, drag limits and drag results subtract this same value. A row 612 long with three library
// bars has two strips, so 600 remains for the bars.
constexpr int32_t sizerThickness = 6;
constexpr int32_t minBarLength = 10;  // a bar never shrinks below this through a strip
constexpr int32_t minFreeLength = 10; // nor leaves the document area less than this
constexpr int32_t trackPerBar = 16;   // room a between-bars strip leaves each bar it passes

// A dock bar's rectangles and sizes along its length and across it: a vertical dock bar is
// laid out as a horizontal one with x and y exchanged.
struct axes {
    bool vertical;
    // Swapping twice gives the original rectangle, so the same call converts into row coordinates
    // and back.
    grect swap(const grect& r) const { return vertical ? grect{r.top, r.left, r.bottom, r.right} : r; }
    int32_t along(gsize s) const { return vertical ? s.cy : s.cx; }
    int32_t across(gsize s) const { return vertical ? s.cx : s.cy; }
    gsize size(int32_t a, int32_t c) const { return vertical ? gsize{c, a} : gsize{a, c}; }
    // The subtraction works because the two orientation values are 0 and 1; other values would
    // break it.
    int orientation(int local) const { return vertical ? 1 - local : local; }
};

// Null for a null bar or one that is not a library bar, which callers use to tell the two kinds
// apart.
DKControlBar* library(gcontrolBar* bar) { return dynamic_cast<DKControlBar*>(bar); }

bool sameSize(const grect& a, const grect& b) { return a.width() == b.width() && a.height() == b.height(); }

// Where the strip's leading edge is, along the way it moves.
int32_t leadingEdge(const DKBarSizer& s) { return s.orientation == DKBarSizer::vertical ? s.rect.left : s.rect.top; }

// Both edges are set from the new lead, so repeated moves cannot change the strip's thickness.
void moveLeadingEdge(DKBarSizer& s, int32_t lead)
{
    if (s.orientation == DKBarSizer::vertical) {
        s.rect.right = lead + sizerThickness;
        s.rect.left = lead;
    } else {
        s.rect.bottom = lead + sizerThickness;
        s.rect.top = lead;
    }
}
}

DKDockBar::DKDockBar(bool floating) : gdockBar(floating) {}

DKDockBar::~DKDockBar()
{
    drag.outline.erase();
    // The capture is released only if this window still holds it; another window may have taken it
    // since the press.
    if (drag.sizer && captureWindow() == this)
        releaseCapture();
}

bool DKDockBar::Create(gwindow* parent, uint32_t style, uint32_t id) { return createBar(parent, "", style, {}, id); }

int DKDockBar::OnCreate()
{
    dkMetrics().loadSizerCursors();
    return 0;
}

void DKDockBar::OnDestroy()
{
    // The drag has to end before the lists are cleared, because drag.sizer points at an object
    // owned by sizerList.
    if (drag.sizer) {
        drag.outline.erase();
        if (captureWindow() == this)
            releaseCapture();
        drag.sizer = nullptr;
    }
    sizerList.clear();
    dividerList.clear();
    gdockBar::OnDestroy();
}

// Rows -------------------------------------------------------------------------------------

int DKDockBar::rowStartOf(int index) const
{
    // Walks back until the entry before is a row end. With row end, A, B, row end, C, row end,
    // indexes 1 to 3 give 1 and index 4 gives 4: a row end belongs to the row it closes. An index
    // past the list is clamped, and the result is at least 1.
    int i = std::min(index, static_cast<int>(list.size()));
    while (i > 0 && !list[static_cast<size_t>(i - 1)].isRowEnd())
        --i;
    return std::max(i, 1);
}

int DKDockBar::rowEndOf(int index) const
{
    // An index already on a row end returns itself, and a last row without one ends at the list's
    // size. Loops go on with this value plus 1, the start of the next row.
    int i = std::max(index, 1);
    while (i < static_cast<int>(list.size()) && !list[static_cast<size_t>(i)].isRowEnd())
        ++i;
    return i;
}

uint32_t DKDockBar::modeFor(const gcontrolBar* bar) const
{
    // The bar's own style decides first; the dock bar's direction is the fallback. takeStyles
    // therefore has to set the bar's side before the bar is measured here.
    uint32_t style = bar->barStyle();
    if (isFloatingKind() || (style & cbrsFloating))
        return lmHorz | lmMruWidth;
    // A bar that names no side, or several, lies the way its dock bar does.
    uint32_t align = style & cbrsAlignAny;
    bool horzBar = align == cbrsAlignTop || align == cbrsAlignBottom   ? true
                   : align == cbrsAlignLeft || align == cbrsAlignRight ? false
                                                                       : horizontal();
    // The vertical mode carries lmLengthY, which makes a committed length the bar's height.
    // layStretchRow removes it when it wants to commit a width.
    return horzBar ? lmHorzDock | lmHorz : lmVertDock | lmLengthY;
}

// Null is ignored and a bar is held once, so callers may report the same bar for several reasons
// without redrawing it twice.
void DKDockBar::addToRepaints(gcontrolBar* bar)
{
    if (bar && std::find(repaints.begin(), repaints.end(), bar) == repaints.end())
        repaints.push_back(bar);
}

// Scales the stretch factors of the row's visible library bars so that they sum to 1, and returns
// how many there are. Zero tells the caller that the row is a plain one. The kept bar, if it
// qualifies, holds its share while the others make room.
int DKDockBar::NormalizeRowFactors(int rowStart, gcontrolBar* kept)
{
    std::vector<DKControlBar*> bars;
    for (int k = std::max(rowStart, 1); k < static_cast<int>(list.size()) && !list[static_cast<size_t>(k)].isRowEnd(); ++k) {
        DKControlBar* b = library(list[static_cast<size_t>(k)].bar);
        if (b && b->isBarVisible())
            bars.push_back(b);
    }
    int n = static_cast<int>(bars.size());
    if (n == 0)
        return 0;
    // A factor that is not finite or is negative would spoil the sums below, so it counts as zero.
    for (DKControlBar* b : bars)
        if (!std::isfinite(b->stretchFactor) || b->stretchFactor < 0)
            b->stretchFactor = 0;
    // A lone library bar takes the whole length whatever factor it had before.
    if (n == 1) {
        bars[0]->stretchFactor = 1;
        return 1;
    }
    DKControlBar* keep = library(kept);
    // A kept bar that is not visible in this row, or that would take more than 95 percent, is
    // scaled like the others.
    if (keep && (std::find(bars.begin(), bars.end(), keep) == bars.end() || keep->stretchFactor > 0.95f))
        keep = nullptr;
    float keptShare = 0, others = 0;
    for (DKControlBar* b : bars) {
        if (b == keep) {
            b->stretchFactor = std::clamp(b->stretchFactor, 0.05f, 0.95f);
            keptShare = b->stretchFactor;
        } else {
            others += b->stretchFactor;
        }
    }
    if (keep) {
        // If the others already sum to 1, the kept bar ends with exactly its own factor. With a
        // kept bar of 0.25 and two others of 0.5, the divisor is 0.75, the kept factor becomes
        // 0.333 and the total 1.333; dividing by that gives 0.25, 0.375 and 0.375.
        float divisor = others - std::min(keptShare, 0.95f);
        if (divisor <= 0) {
            // The others cannot make room by scaling: the kept bar keeps its share and the
            // others split the rest equally.
            float share = (1 - keptShare) / static_cast<float>(n - 1);
            for (DKControlBar* b : bars)
                if (b != keep)
                    b->stretchFactor = share;
            return n;
        }
        keep->stretchFactor *= others / divisor;
        others += keep->stretchFactor;
    }
    // When every factor is zero there is nothing to scale, so the bars get equal shares: four bars
    // get 0.25.
    for (DKControlBar* b : bars)
        b->stretchFactor = others > 0 ? b->stretchFactor / others : 1.0f / static_cast<float>(n);
    return n;
}

// Layout -------------------------------------------------------------------------------------

gsize DKDockBar::floatingLayout(bool stretch, bool horz)
{
    // Floating rows have no strips. A bar overlaps the one before it by one border, and the first
    // starts one border outside the origin. With a border of 2, bars of 100 and 50 lie at -2 to 98
    // and 96 to 146.
    const DKDrawMetrics& m = dkMetrics();
    gsize fixed = gdockBar::CalcFixedLayout(stretch, horz);
    bool query = layoutQuery;
    gdeferredPositions batch;
    gsizeParentLayout delays;
    // A query gets no batch, so it computes the size without moving a bar.
    delays.batch = query ? nullptr : &batch;
    int32_t y = -m.borderHeight, width = 0;
    for (int s = 1; s < static_cast<int>(list.size()); s = rowEndOf(s) + 1) {
        int e = rowEndOf(s);
        int32_t x = -m.borderWidth, t = 0;
        bool any = false;
        for (int k = s; k < e; ++k) {
            gcontrolBar* bar = list[static_cast<size_t>(k)].bar;
            if (!bar || !bar->isBarVisible())
                continue;
            any = true;
            uint32_t mode = modeFor(bar);
            // The bar's present size is read first and its width then committed back, so what is
            // stored matches the rectangle placed below.
            gsize size = bar->CalcDynamicLayout(-1, mode);
            bar->CalcDynamicLayout(size.cx, mode | lmCommit);
            grect place{x, y, x + size.cx, y + size.cy};
            if (!query && place != bar->windowRect())
                batch.defer(*bar, place, swpNoZOrder | swpNoActivate);
            x = place.right - m.borderWidth;
            t = std::max(t, size.cy);
        }
        // Hidden bars are included and this runs before the empty-row check, so a pending show is
        // not lost in a row with nothing visible.
        for (int k = s; k < e; ++k)
            if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar)
                bar->RecalcDelayShow(&delays);
        if (!any)
            continue;
        // Adds back the overlap taken off after the last bar, giving that bar's right edge.
        width = std::max(width, x + m.borderWidth);
        y += t - m.borderHeight;
    }
    if (!query)
        batch.end();
    gsize size{std::max(fixed.cx, width), std::max(fixed.cy, y + m.borderHeight)};
    // Shrinking an empty rectangle by the borders leaves a negative width and height. Their
    // negations are the border space: an inside width of -8 adds 8.
    grect inside{};
    CalcInsideRect(inside, horz);
    size.cx += -inside.width();
    size.cy += -inside.height();
    return {std::max(0, size.cx), std::max(0, size.cy)};
}

// One docked layout's running state, shared by its steps. Rows are laid out as in a
// horizontal dock bar (see axes): "along" is the row's length, "across" its thickness.
struct DKDockBar::layoutPass {
    layoutPass(const DKDrawMetrics& metrics, bool vertical, bool farSide, bool queryOnly)
        : ax{vertical}, far(farSide), query(queryOnly), quiet(metrics.quietMoves),
          borderAlong(vertical ? metrics.borderHeight : metrics.borderWidth),
          borderAcross(vertical ? metrics.borderWidth : metrics.borderHeight)
    {
        // The pointer refers to this object's own batch, so a pass is handed on by reference; a
        // copy would still point at the first one's batch.
        delays.batch = query ? nullptr : &batch;
    }
    const axes ax;
    const bool far;
    const bool query; // sizes only: nothing moves and the strips stay as they are
    const bool quiet;
    // The metrics' border sizes follow x and y, so they change places together with the axes of a
    // vertical dock bar.
    const int32_t borderAlong, borderAcross;
    int32_t availLength = 0, availThickness = 0;
    gdeferredPositions batch;
    gsizeParentLayout delays;
    int32_t fixedAlong = 0, fixedAcross = 0; // the size the dock bar needs so far
    int32_t y = 0;                           // where the next row starts across the dock bar
    // previousStretch tells whether the last row with a visible bar had library bars, and anyRow
    // whether there has been such a row. They decide where borders overlap and where a divider is
    // needed.
    bool previousStretch = false, anyRow = false;
    int firstChanged = -1; // the first bar whose thickness changed, if any
};

// A row of entries [start, end) as its visible bars measure.
struct DKDockBar::layoutRow {
    int start = 0, end = 0;
    int stretching = 0; // the library bars that share the row's length
    int32_t length = 0; // sizers included
    int32_t thickness = 0;
    bool any = false; // a visible bar
};

void DKDockBar::startPass(layoutPass& pass, gsize fixed)
{
    grect available = layoutRect;
    // A layout that was not started by OnSizeParent may have no rectangle, so the frame's client
    // area stands in. If there is no frame either, the sizes stay zero and layStretchRow applies
    // no upper limit.
    if (available.isEmpty())
        if (gframeWindow* frame = parentFrame())
            available = frame->clientRect();
    pass.availLength = pass.ax.along({available.width(), available.height()});
    pass.availThickness = pass.ax.across({available.width(), available.height()});
    pass.fixedAlong = pass.ax.along(fixed);
    pass.fixedAcross = pass.ax.across(fixed);
    // Strips and dividers this layout does not lay again are dropped at its end.
    if (!pass.query) {
        // Clearing the marks first lets AddBarSizer and AddRowDivider find and reuse the existing
        // objects. A query leaves the marks alone because it lays no strips.
        for (auto& s : sizerList)
            s->confirmed = false;
        for (auto& d : dividerList)
            d->confirmed = false;
    }
}

DKDockBar::layoutRow DKDockBar::measureRow(const layoutPass& pass, int start)
{
    layoutRow row;
    row.start = start;
    row.end = rowEndOf(start);
    // The factors are put in order before any library bar is measured, and the returned count also
    // sets how many strips the length must allow for.
    row.stretching = NormalizeRowFactors(start, lastResizedBar);
    // The max keeps a plain row, where the count is 0, from gaining six pixels. Three library bars
    // in 600 leave 588.
    const int32_t net = pass.availLength - sizerThickness * std::max(0, row.stretching - 1);
    for (int k = row.start; k < row.end; ++k) {
        gcontrolBar* bar = list[static_cast<size_t>(k)].bar;
        if (!bar || !bar->isBarVisible())
            continue;
        row.any = true;
        uint32_t mode = modeFor(bar) | (row.stretching > 0 ? lmStretch : 0);
        // A library bar is handed the whole net length, not its part of it. In a query the bars
        // are only asked for their size, so nothing stored changes.
        gsize size =
            library(bar) && !pass.query ? bar->CalcDynamicLayout(net, mode | lmCommit) : bar->CalcDynamicLayout(-1, mode);
        row.length += pass.ax.along(size);
        row.thickness = std::max(row.thickness, pass.ax.across(size));
    }
    row.length += sizerThickness * std::max(0, row.stretching - 1);
    return row;
}

void DKDockBar::placeBar(layoutPass& pass, gcontrolBar* bar, const grect& local, int index, bool acrossChanges)
{
    // The layout works in row coordinates; from here on the rectangle is in the window's own x and
    // y.
    grect place = pass.ax.swap(local);
    grect now = bar->windowRect();
    // A bar already in place is left out of the batch and keeps its remembered docking rectangle.
    if (place == now)
        return;
    if (gdockContext* c = bar->dockContext()) {
        c->mruDockRect = place;
        // Where a bar sits docked is where a double-click on its floating frame returns it.
        if (auto* t = dynamic_cast<DKBarTracker*>(c); t && id() >= idwDockBarTop && id() <= idwDockBarBottom)
            t->mruDockId = id();
    }
    // In a quiet layout the move itself draws nothing; a bar that changes size is queued for a
    // redraw below instead.
    uint32_t flags = swpNoZOrder | swpNoActivate | (pass.quiet ? swpNoRedraw : 0);
    if (sameSize(place, now)) {
        flags |= swpNoSize;
    } else {
        addToRepaints(bar);
        // layStretchRow asks for this check and layPlainRow does not. endPass uses the index to
        // queue the bars lying beyond the change.
        if (acrossChanges && pass.ax.across({now.width(), now.height()}) != pass.ax.across({place.width(), place.height()}))
            pass.firstChanged = index;
    }
    pass.batch.defer(*bar, place, flags);
}

void DKDockBar::layPlainRow(layoutPass& pass, layoutRow& row)
{
    // Bars keep their place along the row as far as it fits.
    const axes& ax = pass.ax;
    int32_t& y = pass.y;
    // After a plain row, or at the start, the row moves back by one border so that neighbouring
    // borders coincide. After a stretch row the strip's space lies between them and no overlap is
    // wanted.
    if (!pass.previousStretch)
        y -= pass.borderAcross;
    // On the far side a stretch row has its strip on the inner edge, so nothing separates it from
    // the plain row after it. This divider of two pixels does.
    if (pass.far && pass.previousStretch && !pass.query)
        AddRowDivider(ax.orientation(DKBarSizer::horizontal), ax.swap({0, y, pass.availLength, y + 2}));
    int32_t x = -pass.borderAlong;
    bool first = true;
    for (int k = row.start; k < row.end; ++k) {
        gcontrolBar* bar = list[static_cast<size_t>(k)].bar;
        if (!bar || !bar->isBarVisible())
            continue;
        gsize size = bar->CalcDynamicLayout(-1, modeFor(bar));
        int32_t w = ax.along(size);
        grect r{x, y, x + w, y + ax.across(size)};
        grect now = ax.swap(bar->windowRect());
        // A bar may stand further along than the packed position, which keeps gaps the user left.
        // It is not moved back towards the start without need.
        if (now.left > r.left)
            r = {now.left, r.top, now.left + w, r.bottom};
        if (r.right > pass.availLength) {
            // A bar sticking out is pulled back until just its border passes the end, but not over
            // the bar before it. With a length of 600, a width of 200 and a border of 2 it starts
            // at 402, or at x if that is larger.
            int32_t start = std::max(pass.availLength - (w - pass.borderAlong), x);
            r = {start, r.top, start + w, r.bottom};
        }
        // The first visible bar is exempt even when it is too long. Each row so keeps at least one
        // bar, and breaking rows comes to an end.
        if (!first && r.left >= pass.availLength - pass.borderAlong) {
            breakRowAt(pass, row, k);
            return;
        }
        // The position along the row still advances below, so a query and a real layout measure
        // the row alike.
        if (!pass.query && !bar->isFloating())
            placeBar(pass, bar, r, k, false);
        x = r.right - pass.borderAlong;
        first = false;
    }
}

void DKDockBar::breakRowAt(const layoutPass& pass, layoutRow& row, int index)
{
    // No room left in the row: the bar at the index starts the next one, and the row is as
    // thick as the bars it keeps.
    list.insert(list.begin() + index, gdockEntry::rowEnd());
    // The row now ends at the inserted entry. CalcFixedLayout looks the row end up again before it
    // steps on, so the bar moved to index + 1 opens the next row.
    row.end = index;
    row.thickness = 0;
    for (int j = row.start; j < row.end; ++j)
        if (gcontrolBar* b = list[static_cast<size_t>(j)].bar; b && b->isBarVisible())
            row.thickness = std::max(row.thickness, pass.ax.across(b->CalcDynamicLayout(-1, modeFor(b))));
}

void DKDockBar::layStretchRow(layoutPass& pass, layoutRow& row)
{
    // The library bars share the row's length and take its thickness, within the room the
    // document area leaves.
    const axes& ax = pass.ax;
    int32_t& y = pass.y;
    // The first row of a far-side dock bar starts one pixel further out.
    if (pass.far && !pass.anyRow)
        y -= 1;
    // Room is what remains after this row's strip and the ten pixels kept for documents. With 400
    // available and y at 100 it is 400 - 10 - 106 = 284, so a row wanting 350 gets 284.
    int32_t room = pass.availThickness - minFreeLength - (y + sizerThickness);
    // The minimum is applied last and wins when the room is smaller or even negative. An available
    // thickness of zero means unknown and sets no limit.
    const int32_t t = row.thickness =
        std::max(minBarLength, pass.availThickness > 0 ? std::min(row.thickness, room) : row.thickness);
    int32_t x = 0;
    for (int k = row.start; k < row.end; ++k) {
        gcontrolBar* bar = list[static_cast<size_t>(k)].bar;
        if (!bar || !bar->isBarVisible())
            continue;
        uint32_t mode = modeFor(bar);
        // Here the committed length is the thickness: the width of a vertical bar, without
        // lmLengthY, or the height of a horizontal one, with it. All visible bars of the row get
        // the same value.
        uint32_t thicknessMode = (mode & lmVertDock) ? (mode & ~lmLengthY) | lmCommit : mode | lmLengthY | lmCommit;
        gsize size = bar->CalcDynamicLayout(t, thicknessMode);
        int32_t w = ax.along(size);
        grect r{x, y, x + w, y + t};
        // On the far side the row's strip comes first, so the bars start one strip thickness
        // further in.
        if (pass.far) {
            r.top += sizerThickness;
            r.bottom += sizerThickness;
        }
        x += w;
        bool followed = false;
        // Looks for a later visible bar, since hidden bars and placeholders may stand between.
        // Without one no strip follows.
        for (int j = k + 1; j < row.end && !followed; ++j)
            followed = list[static_cast<size_t>(j)].bar && list[static_cast<size_t>(j)].bar->isBarVisible();
        if (followed) {
            if (!pass.query)
                AddBarSizer(DKBarSizer::betweenBars, ax.orientation(DKBarSizer::vertical),
                            ax.swap({r.right, r.top, r.right + sizerThickness, r.top + t}), k);
            x += sizerThickness;
        }
        if (!pass.query)
            placeBar(pass, bar, r, k, true);
    }
    if (!pass.query)
        addRowEdge(pass, row);
    // This counts the strip alone; CalcFixedLayout adds the row's thickness after the delayed
    // shows.
    y += sizerThickness;
}

void DKDockBar::addRowEdge(const layoutPass& pass, const layoutRow& row)
{
    // The row's sizing strip lies on its inner side: below a top or left row, above a bottom
    // or right one.
    const axes& ax = pass.ax;
    const int32_t y = pass.y, t = row.thickness;
    const int orientation = ax.orientation(DKBarSizer::horizontal);
    if (!pass.far) {
        // A near-side stretch row has its strip below it, so its boundary with a plain row above
        // is marked by a divider in the two pixels before y.
        if (pass.anyRow && !pass.previousStretch)
            AddRowDivider(orientation, ax.swap({0, y - 2, pass.availLength, y}));
        // The strip is filed under the row's first entry, which is enough to find the whole row
        // again when it is dragged.
        AddBarSizer(DKBarSizer::rowEdge, orientation, ax.swap({0, y + t, pass.availLength, y + t + sizerThickness}), row.start);
    } else {
        AddBarSizer(DKBarSizer::rowEdge, orientation, ax.swap({0, y, pass.availLength, y + sizerThickness}), row.start);
    }
}

void DKDockBar::carryOutDelayedShows(layoutPass& pass, const layoutRow& row)
{
    for (int k = row.start; k < row.end; ++k)
        if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar)
            bar->RecalcDelayShow(&pass.delays);
}

void DKDockBar::endPass(layoutPass& pass)
{
    pass.batch.end();
    // A drag whose strip was not laid again is cancelled before the strip is freed, because
    // endDrag still reads and writes that object.
    if (drag.sizer && !drag.sizer->confirmed)
        endDrag(false);
    std::erase_if(sizerList, [](const auto& s) { return !s->confirmed; });
    std::erase_if(dividerList, [](const auto& d) { return !d->confirmed; });
    // A bar that changed thickness moves the bars beyond it (toward the frame's inside).
    if (pass.firstChanged >= 0)
        for (int k = 1; k < static_cast<int>(list.size()); ++k) {
            gcontrolBar* bar = list[static_cast<size_t>(k)].bar;
            // On the near side the bars beyond come later in the list, on the far side earlier.
            if (bar && bar->isBarVisible() && (pass.far ? k < pass.firstChanged : k > pass.firstChanged))
                addToRepaints(bar);
        }
    // The kept share holds for one real layout. From then on the bar's factor is scaled like the
    // rest.
    lastResizedBar = nullptr;
}

gsize DKDockBar::withBorders(gsize size, bool stretch, bool horz)
{
    const DKDrawMetrics& m = dkMetrics();
    grect inside{};
    CalcInsideRect(inside, horz);
    // As in floatingLayout, the inside of an empty rectangle is negative by the size of the
    // borders.
    int32_t borderX = -inside.width(), borderY = -inside.height();
    // A dock bar stretched horizontally already spans the frame's width, so borders do not widen
    // it.
    if (borderX != 0 && !(stretch && horz))
        size.cx += borderX;
    if (borderY != 0)
        size.cy += borderY;
    uint32_t align = barStyle() & cbrsAlignAny;
    // One border comes off across the dock bar. An empty top or left one skips this; an empty
    // bottom or right one may fall below zero here, which the final max corrects.
    if ((align & cbrsAlignTop && size.cy > 0) || (align & cbrsAlignBottom))
        size.cy -= m.borderHeight;
    else if ((align & cbrsAlignLeft && size.cx > 0) || (align & cbrsAlignRight))
        size.cx -= m.borderWidth;
    // An empty dock bar takes no room rather than less than none.
    return {std::max(0, size.cx), std::max(0, size.cy)};
}

gsize DKDockBar::CalcFixedLayout(bool stretch, bool horz)
{
    // Floating dock bars use their own packing and lay neither strips nor dividers.
    if (isFloatingKind())
        return floatingLayout(stretch, horz);
    layoutPass pass(dkMetrics(), !horizontal(), farSide(), layoutQuery);
    startPass(pass, gdockBar::CalcFixedLayout(stretch, horz));
    // The row end is looked up afresh on each step because layPlainRow may have inserted one in
    // the meantime.
    for (int s = 1; s < static_cast<int>(list.size()); s = rowEndOf(s) + 1) {
        layoutRow row = measureRow(pass, s);
        if (!row.any) {
            // A row of hidden bars still carries out their pending shows and hides.
            carryOutDelayedShows(pass, row);
            continue;
        }
        pass.fixedAlong = std::max(pass.fixedAlong, row.length);
        if (row.stretching == 0)
            layPlainRow(pass, row);
        else
            layStretchRow(pass, row);
        carryOutDelayedShows(pass, row);
        // layPlainRow and layStretchRow may change the row's thickness, so it is added after they
        // have run. For a stretch row, y already includes the strip.
        pass.y += row.thickness;
        pass.fixedAcross = std::max(pass.fixedAcross, pass.y);
        pass.previousStretch = row.stretching > 0;
        pass.anyRow = true;
    }
    // In a query no strip was confirmed, so ending the pass would wrongly drop them all.
    if (!pass.query)
        endPass(pass);
    return withBorders(pass.ax.size(pass.fixedAlong, pass.fixedAcross), stretch, horz);
}

int64_t DKDockBar::OnSizeParent(gsizeParentLayout& layout)
{
    // These members carry the layout's rectangle and query flag to startPass and CalcFixedLayout.
    // They are put back at the end so that a nested call leaves the outer layout's values as they
    // were.
    bool savedQuery = layoutQuery;
    grect savedRect = layoutRect;
    gsizeParentLayout* savedParams = layoutParams;
    layoutQuery = layout.query();
    layoutRect = layout.rect;
    layoutParams = &layout;
    DKDrawMetrics& m = dkMetrics();
    bool savedQuiet = m.quietMoves;
    // Quiet moves stay on just when a repaint is pending. Otherwise the moves would suppress
    // drawing with nothing queued to make up for it.
    if (savedQuiet)
        m.quietMoves = pendingRepaint;

    uint32_t style = RecalcDelayShow(&layout);
    if ((style & wsVisible) && (style & cbrsAlignAny)) {
        bool horz = (style & cbrsOrientHorz) != 0;
        uint32_t mode = (horz ? lmHorzDock | lmHorz : lmVertDock) | (layout.stretch ? lmStretch : 0);
        // The size is computed before takeSide, which needs it to take this dock bar's place out
        // of the layout.
        grect place = takeSide(layout, style, CalcDynamicLayout(-1, mode));
        // A layout without a batch only measures, so this window is not moved.
        if (layout.batch) {
            uint32_t flags = swpNoZOrder | swpNoActivate;
            // In a quiet layout a window that merely moves is told not to copy its old pixels,
            // while one that changes size is not redrawn by the move.
            if (sameSize(place, windowRect()))
                flags |= m.quietMoves ? swpNoCopyBits : 0;
            else
                flags |= m.quietMoves ? swpNoRedraw : 0;
            layout.batch->defer(*this, place, flags);
        }
    }

    m.quietMoves = savedQuiet;
    layoutQuery = savedQuery;
    layoutRect = savedRect;
    layoutParams = savedParams;
    return 0;
}

// Sizers and dividers ------------------------------------------------------------------------

void DKDockBar::AddBarSizer(int kind, int orientation, const grect& rect, int entry)
{
    // Reusing the object keeps its address, so a drag in progress survives a layout that lays the
    // same strip again. Skipping confirmed strips prevents one object from being claimed twice.
    for (auto& s : sizerList)
        if (!s->confirmed && s->kind == kind && s->orientation == orientation && s->entry == entry) {
            s->rect = rect;
            s->confirmed = true;
            return;
        }
    auto s = std::make_unique<DKBarSizer>();
    s->kind = kind;
    s->orientation = orientation;
    s->rect = rect;
    s->entry = entry;
    s->confirmed = true;
    // The list holds pointers, so growing it does not move the strips that drag.sizer may refer
    // to.
    sizerList.push_back(std::move(s));
}

void DKDockBar::AddRowDivider(int orientation, const grect& rect)
{
    // Nothing keeps a pointer to a divider, so it is matched by its rectangle. One that has moved
    // gets a new object, and endPass drops the old one.
    for (auto& d : dividerList)
        if (!d->confirmed && d->orientation == orientation && d->rect == rect) {
            d->confirmed = true;
            return;
        }
    auto d = std::make_unique<DKRowDivider>();
    d->orientation = orientation;
    d->rect = rect;
    d->confirmed = true;
    dividerList.push_back(std::move(d));
}

void DKDockBar::CalcSizerLimits(DKBarSizer& sizer)
{
    // The client area and strip are turned into row coordinates, so one set of formulas serves
    // both directions.
    const axes ax{!horizontal()};
    grect client = ax.swap(clientRect());
    grect strip = ax.swap(sizer.rect);
    int s = rowStartOf(sizer.entry), e = rowEndOf(sizer.entry);
    if (sizer.kind == DKBarSizer::betweenBars) {
        int before = 0, after = 0;
        // The bar the strip is filed under counts as before it. Hidden bars count too, because
        // visibility is not checked here.
        for (int k = s; k < e; ++k)
            if (list[static_cast<size_t>(k)].bar)
                ++(k <= sizer.entry ? before : after);
        // With three bars in 600 pixels and the strip after the first, the leading edge may go
        // down to 16 and the trailing edge up to 568.
        sizer.minTrack = client.left + trackPerBar * before;
        sizer.maxTrack = client.right - trackPerBar * after;
        return;
    }
    int32_t t = 0;
    // The row's thickness is that of its thickest visible bar, the same measure ApplySizerDrag
    // starts from.
    for (int k = s; k < e; ++k)
        if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar; bar && bar->isBarVisible())
            t = std::max(t, ax.across(bar->CalcDynamicLayout(-1, modeFor(bar))));
    // What the frame leaves its document area, in this dock bar's coordinates.
    grect free = client;
    if (gframeWindow* frame = parentFrame()) {
        // The frame answers in its own coordinates. The loop below takes off the offset of each
        // window on the way up to the frame, which gives this dock bar's coordinates.
        frame->repositionBars(true, &free);
        for (gwindow* w = this; w && w != frame; w = w->parent()) {
            grect at = w->windowRect();
            free = {free.left - at.left, free.top - at.top, free.right - at.left, free.bottom - at.top};
        }
        free = ax.swap(free);
    }
    if (!farSide()) {
        // Moving towards the frame's edge may thin the row to ten pixels: with a thickness of 80
        // and the strip at 80, the lowest position is 10.
        sizer.minTrack = strip.top - t + minBarLength;
        // The strip's present position stays allowed even when the document area is already too
        // small, so the strip does not jump at the first mouse move.
        sizer.maxTrack = std::max(free.bottom - minFreeLength, strip.bottom);
    } else {
        sizer.minTrack = std::min(free.top + minFreeLength, strip.top);
        sizer.maxTrack = strip.top + t - minBarLength;
    }
}

void DKDockBar::ApplySizerDrag(DKBarSizer& sizer, int32_t delta)
{
    if (delta == 0)
        return;
    pendingRepaint = true;
    const axes ax{!horizontal()};
    int s = rowStartOf(sizer.entry), e = rowEndOf(sizer.entry);
    if (sizer.kind == DKBarSizer::rowEdge) {
        // On the near side moving the strip down or right thickens the row, on the far side it
        // thins it. From a thickness of 80, a move of 20 gives 100 near and 60 far.
        if (!farSide())
            delta = -delta;
        int32_t t = 0;
        for (int k = s; k < e; ++k)
            if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar; bar && bar->isBarVisible())
                t = std::max(t, ax.across(bar->CalcDynamicLayout(-1, modeFor(bar))));
        // The difference is taken in 64 bits so that an extreme delta cannot overflow before it is
        // clamped.
        int64_t wanted = static_cast<int64_t>(t) - delta;
        int32_t thickness = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, 32767));
        for (int k = s; k < e; ++k)
            if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar) {
                bool vertical = (modeFor(bar) & lmVertDock) != 0;
                // The mode makes the value a width for a vertical bar and a height for a
                // horizontal one, as in layStretchRow.
                bar->CalcDynamicLayout(thickness, (vertical ? lmVertDock : lmLengthY | lmHorzDock | lmHorz) | lmCommit);
            }
    } else {
        std::vector<gcontrolBar*> row;
        int strip = -1;
        for (int k = s; k < e; ++k)
            if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar; bar && bar->isBarVisible()) {
                // Turns the entry index into a position among the visible bars, since hidden bars
                // and placeholders do not take part.
                if (k == sizer.entry)
                    strip = static_cast<int>(row.size());
                row.push_back(bar);
            }
        // The strip needs a visible bar on both sides. The list may have changed since the strip
        // was laid.
        if (strip < 0 || strip + 1 >= static_cast<int>(row.size()))
            return;
        const int32_t net =
            ax.along({clientRect().width(), clientRect().height()}) - sizerThickness * (static_cast<int32_t>(row.size()) - 1);
        auto lengthOf = [&](gcontrolBar* bar) { return ax.along(bar->CalcDynamicLayout(-1, modeFor(bar))); };
        // Stores both the length and the matching share of the row. The next layout works from the
        // shares, so without the new factor it would undo the drag.
        auto commit = [&](gcontrolBar* bar, int32_t length) {
            bar->CalcDynamicLayout(length, modeFor(bar) | lmCommit);
            if (DKControlBar* b = library(bar))
                b->stretchFactor = net > 0 ? static_cast<float>(length) / static_cast<float>(net) : 0.0f;
        };
        int step = delta < 0 ? -1 : 1;
        // The bar the strip moves away from grows; the shrinking starts with the bar it moves
        // into.
        int grower = delta < 0 ? strip + 1 : strip;
        int64_t wanted = std::llabs(static_cast<int64_t>(delta));
        // The bars on the strip's other side give what they can, nearest first; the bar that
        // grows takes what they gave, so the row keeps its length.
        int64_t given = 0;
        // With bars of 200, 100 and 300, the strip after the second and a delta of -150, the
        // second gives 90 and stops at 10, the first gives 60 and becomes 140, and the third grows
        // to 450. The sum stays 600.
        for (int i = delta < 0 ? strip : strip + 1; i >= 0 && i < static_cast<int>(row.size()) && given < wanted; i += step) {
            int32_t now = lengthOf(row[static_cast<size_t>(i)]);
            // A bar at or below the minimum gives nothing. The loop runs while given is below
            // wanted, so the clamp's upper bound is above zero.
            int64_t give = std::clamp<int64_t>(now - minBarLength, 0, wanted - given);
            if (give == 0)
                continue;
            commit(row[static_cast<size_t>(i)], static_cast<int32_t>(now - give));
            addToRepaints(row[static_cast<size_t>(i)]);
            given += give;
        }
        gcontrolBar* grows = row[static_cast<size_t>(grower)];
        // It grows by what was really given, which may be less than the mouse asked for when the
        // other bars reach their minimum.
        commit(grows, static_cast<int32_t>(std::min<int64_t>(lengthOf(grows) + given, 32767)));
    }
    // Up to here just stored sizes have changed; the windows and strips move when the frame lays
    // out again.
    if (gframeWindow* frame = parentFrame())
        frame->delayRecalcLayout();
}

// Painting ---------------------------------------------------------------------------------

void DKDockBar::DoPaint(gdeviceContext& dc)
{
    const DKDrawMetrics& m = dkMetrics();
    for (const auto& s : sizerList) {
        const grect& r = s->rect;
        if (s->orientation == DKBarSizer::vertical) {
            // Across its six pixels a strip has one of highlight, three of face, one of shadow and
            // one of frame colour. The max guards against a width below three.
            dc.fillSolidRect({r.left + 1, r.top, r.left + 1 + std::max(0, r.width() - 3), r.bottom}, m.face);
            dc.fillSolidRect({r.left, r.top, r.left + 1, r.bottom}, m.highlight);
            dc.fillSolidRect({r.right - 2, r.top, r.right - 1, r.bottom}, m.shadow);
            dc.fillSolidRect({r.right - 1, r.top, r.right, r.bottom}, m.frame);
        } else {
            dc.fillSolidRect({r.left, r.top + 1, r.right, r.top + 1 + std::max(0, r.height() - 3)}, m.face);
            dc.fillSolidRect({r.left, r.top, r.right, r.top + 1}, m.highlight);
            dc.fillSolidRect({r.left, r.bottom - 2, r.right, r.bottom - 1}, m.shadow);
            dc.fillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, m.frame);
        }
    }
    for (const auto& d : dividerList) {
        const grect& r = d->rect;
        // A divider is a shadow line beside a highlight line, filling the two pixels the layout
        // gives it.
        if (d->orientation == DKBarSizer::vertical) {
            dc.fillSolidRect({r.left, r.top, r.left + 1, r.bottom}, m.shadow);
            dc.fillSolidRect({r.left + 1, r.top, r.left + 2, r.bottom}, m.highlight);
        } else {
            dc.fillSolidRect({r.left, r.top, r.right, r.top + 1}, m.shadow);
            dc.fillSolidRect({r.left, r.top + 1, r.right, r.top + 2}, m.highlight);
        }
    }
    // Queued bars are redrawn during a flush only; an ordinary paint leaves the queue for
    // FlushRepaints.
    if (flushing) {
        for (gcontrolBar* bar : repaints)
            bar->redrawBar();
        repaints.clear();
        pendingRepaint = false;
    }
    gdockBar::DoPaint(dc);
}

void DKDockBar::FlushRepaints()
{
    if (repaints.empty())
        return;
    // The flag stays up through updateWindow so that the paint forced there finds it set and
    // empties the queue after the strips are drawn.
    flushing = true;
    redrawBar();
    updateWindow();
    flushing = false;
    // Not painted (the dock bar is not shown): the bars are redrawn all the same.
    if (!repaints.empty()) {
        for (gcontrolBar* bar : repaints)
            bar->redrawBar();
        repaints.clear();
        pendingRepaint = false;
    }
}

// Docking ------------------------------------------------------------------------------------

DKDockBar::dropPlace DKDockBar::dropPlaceOf(const grect& drop) const
{
    const DKDrawMetrics& m = dkMetrics();
    const axes ax{!horizontal()};
    grect d = ax.swap(drop);
    // The middle of the dragged rectangle across the dock bar picks the row, so the drop changes
    // rows halfway.
    int32_t centre = (d.top + d.bottom) / 2;
    if (centre < 0)
        return {1, true};
    int32_t edge = 0;
    for (int s = 1; s < static_cast<int>(list.size()); s = rowEndOf(s) + 1) {
        int e = rowEndOf(s);
        int32_t thickness = 0;
        for (int k = s; k < e; ++k)
            if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar; bar && bar->isBarVisible()) {
                grect r = bar->windowRect();
                // The thickness comes from the windows as they stand, not from a new layout, so
                // the answer fits what is on screen.
                thickness = std::max(thickness, ax.vertical ? r.width() - 1 : r.height());
            }
        if (thickness == 0)
            continue;
        // Neighbouring rows share a border, so one is taken off. For horizontal rows of 30 with a
        // border of 2, the first ends at 28, and a centre of 28 falls in the second.
        edge += thickness - (ax.vertical ? m.borderWidth : m.borderHeight);
        if (edge <= centre)
            continue;
        int pos = s;
        for (int k = s; k < e; ++k)
            if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar;
                bar && bar->isBarVisible() && ax.swap(bar->windowRect()).left < d.left)
                pos = k + 1;
        return {pos, false};
    }
    // Past the last row there is no position; the callers that insert answer -1 by adding a new
    // row at the end.
    return {-1, false};
}

int DKDockBar::insertPosition(const grect& drop)
{
    // dropPlaceOf changes nothing and also serves for drawing the outline. This method makes the
    // list ready, so it must be followed by inserting the bar.
    dropPlace place = dropPlaceOf(drop);
    if (place.newFirstRow) {
        // Above the first row: a new first row, and every bar moves down.
        for (int k = 1; k < static_cast<int>(list.size()); ++k)
            if (gcontrolBar* bar = list[static_cast<size_t>(k)].bar; bar && bar->isBarVisible())
                addToRepaints(bar);
        // The row end goes in first and the caller then inserts the bar at 1 before it, which
        // gives the bar a row of its own.
        list.insert(list.begin() + 1, gdockEntry::rowEnd());
        return 1;
    }
    // The bar now at that position will be pushed along, so it is queued. A position at the row's
    // end displaces none.
    if (place.pos >= 1 && place.pos < rowEndOf(place.pos))
        addToRepaints(list[static_cast<size_t>(place.pos)].bar);
    return place.pos;
}

grect DKDockBar::CalcDropRect(gcontrolBar* bar, const grect& rect, gpoint mouse, int& row, grect& lastRect, gpoint& lastPoint)
{
    const axes ax{!horizontal()};
    dropPlace place = dropPlaceOf(rect);
    // A new row is given as -1, which also keeps the loop below from reading entries.
    int rowStart = place.newFirstRow || place.pos < 0 ? -1 : rowStartOf(place.pos);
    int others = 0;
    bool inRow = false;
    if (rowStart > 0)
        for (int k = rowStart; k < rowEndOf(rowStart); ++k) {
            gcontrolBar* b = list[static_cast<size_t>(k)].bar;
            if (b == bar)
                inRow = true;
            else if (b)
                ++others;
        }
    grect result;
    // While the mouse stays in a row with other bars, the last outline simply follows it.
    // Computing it again would make the outline change shape from move to move.
    if (others > 0 && rowStart == row) {
        result = {lastRect.left + mouse.x - lastPoint.x, lastRect.top + mouse.y - lastPoint.y,
                  lastRect.right + mouse.x - lastPoint.x, lastRect.bottom + mouse.y - lastPoint.y};
    } else {
        grect r = ax.swap(rect);
        gpoint at = ax.vertical ? gpoint{mouse.y, mouse.x} : mouse;
        const int32_t length = ax.along({clientRect().width(), clientRect().height()});
        // With no other bar in the row the outline shows the full length.
        if (others == 0) {
            r.left = 0;
            r.right = length;
        } else if (!inRow && library(bar)) {
            // Predicts the length the bar would get once the row is shared anew. A factor of 0.25
            // beside bars that sum to 1 gives 0.25 / 1.25, so 120 of 600.
            float share = library(bar)->stretchFactor;
            int32_t thickness = ax.across(bar->CalcDynamicLayout(-1, modeFor(bar)));
            for (int k = rowStart; k < rowEndOf(rowStart); ++k) {
                gcontrolBar* b = list[static_cast<size_t>(k)].bar;
                if (!b || !b->isBarVisible())
                    continue;
                if (DKControlBar* dk = library(b))
                    share += dk->stretchFactor;
                thickness = std::max(thickness, ax.across(b->CalcDynamicLayout(-1, modeFor(b))));
            }
            float total = share;
            int32_t newLength = total > 0 ? static_cast<int32_t>(library(bar)->stretchFactor / total * length) : 0;
            // The outline keeps the mouse where it was inside it.
            auto shrink = [](int32_t& low, int32_t& high, int32_t size, int32_t pointer) {
                int32_t old = high - low;
                if (old > 0)
                    low += static_cast<int32_t>(static_cast<int64_t>(old - size) * (pointer - low) / old);
                high = low + size;
            };
            shrink(r.left, r.right, newLength, at.x);
            shrink(r.top, r.bottom, thickness, at.y);
            r.inflate(2, 2);
        }
        result = ax.swap(r);
    }
    // The caller hands these three back on the next move, where they decide whether the outline is
    // only shifted.
    row = rowStart;
    lastRect = result;
    lastPoint = mouse;
    return result;
}

void DKDockBar::takeStyles(gcontrolBar* bar)
{
    uint32_t mine = barStyle();
    if (isFloatingKind())
        mine |= bar->barStyle() & cbrsFloatMulti;
    // The dock bar takes over the bar's sizing styles, and the style it passes back below already
    // includes them.
    mine |= bar->barStyle() & (cbrsSizeFixed | cbrsSizeDynamic);
    setBarStyle(mine);
    // Without the multiple-bar style the dock bar's window carries the title of the bar it holds.
    if (!(mine & cbrsFloatMulti))
        setWindowText(bar->windowText());
    // The bar's old side and floating mark are replaced by those of its new holder; modeFor
    // depends on this.
    uint32_t style = (bar->barStyle() & ~(cbrsAlignAny | cbrsFloating)) | (mine & cbrsAlignAny) | cbrsBorderAny;
    if (isFloatingKind())
        style |= cbrsFloating;
    bar->setBarStyle(style);
}

void DKDockBar::DockControlBar(gcontrolBar* bar, const grect* dropRect)
{
    if (!bar || bar == this)
        return;
    gdockBar* old = bar->dockBar();
    if (old == this && dropRect) {
        int own = findBar(bar);
        if (*dropRect == bar->windowRect())
            return;
        dropPlace place = dropPlaceOf(*dropRect);
        // With the bar at index 2, inserting at 2 or at 3 leaves the order unchanged, so the drop
        // is ignored.
        if (!place.newFirstRow && place.pos >= 1 && (place.pos == own || place.pos == own + 1))
            return;
    }
    // The area it leaves is invalidated while the bar's rectangle still refers to its old parent.
    if (old) {
        grect was = bar->windowRect();
        old->invalidate(&was);
    }
    takeStyles(bar);
    int index;
    if (!dropRect) {
        // Without a drop rectangle the bar gets a row of its own at the end.
        list.push_back(gdockEntry::holding(bar));
        index = static_cast<int>(list.size()) - 1;
        list.push_back(gdockEntry::rowEnd());
    } else {
        int pos = insertPosition(*dropRect);
        if (pos < 0) {
            list.push_back(gdockEntry::holding(bar));
            index = static_cast<int>(list.size()) - 1;
            list.push_back(gdockEntry::rowEnd());
        } else {
            list.insert(list.begin() + pos, gdockEntry::holding(bar));
            index = pos;
        }
    }
    const DKDrawMetrics& m = dkMetrics();
    gpoint at = dropRect ? gpoint{dropRect->left, dropRect->top} : gpoint{-m.borderWidth, -m.borderHeight};
    bar->setParentWindow(*this);
    // The bar shrinks to an empty rectangle at the drop point. layPlainRow reads its left edge
    // from there, and the change of size makes placeBar queue it for redrawing.
    bar->moveWindow({at.x, at.y, at.x, at.y}, false);
    if (old == this) {
        // The bar now stands in the list twice. Passing the new index makes RemoveControlBar take
        // out the old entry.
        RemoveControlBar(bar, index);
    } else if (old) {
        if (auto* dk = dynamic_cast<DKDockBar*>(old))
            dk->RemoveControlBar(bar);
        else
            old->barDestroyed(bar);
    }
    // Removal within this dock bar, or an earlier stay here, may have left a placeholder. The bar
    // has a new place, so the old one is given up.
    int placeholder = findPlaceholder(bar->id());
    if (placeholder >= 0) {
        list.erase(list.begin() + placeholder);
        // If the placeholder was alone in its row, two row ends now meet and one goes, which
        // avoids an empty row.
        if (placeholder < static_cast<int>(list.size()) && list[static_cast<size_t>(placeholder)].isRowEnd() &&
            list[static_cast<size_t>(placeholder - 1)].isRowEnd())
            list.erase(list.begin() + placeholder);
    }
    // This has to come after the removal, because RemoveControlBar clears the pointer when it
    // still names this dock bar.
    bar->setDockBar(this);
    pendingRepaint = true;
    if (gframeWindow* frame = parentFrame())
        frame->delayRecalcLayout();
}

void DKDockBar::ReDockControlBar(gcontrolBar* bar, const grect* dropRect)
{
    if (!bar || bar == this)
        return;
    gdockBar* old = bar->dockBar();
    takeStyles(bar);
    int placeholder = findPlaceholder(bar->id());
    if (placeholder >= 0) {
        // The placeholder marks where the bar was docked before, so it takes precedence over the
        // drop rectangle and the bar returns to its old row.
        list[static_cast<size_t>(placeholder)] = gdockEntry::holding(bar);
    } else {
        int pos = dropRect ? insertPosition(*dropRect) : -1;
        if (pos < 0) {
            list.push_back(gdockEntry::holding(bar));
            list.push_back(gdockEntry::rowEnd());
        } else {
            list.insert(list.begin() + pos, gdockEntry::holding(bar));
        }
    }
    bar->setParentWindow(*this);
    bar->moveWindow({0, 0, 0, 0}, false);
    // A bar coming from this same dock bar is not removed here, since that would undo the entry
    // just made.
    if (old && old != this) {
        if (auto* dk = dynamic_cast<DKDockBar*>(old))
            dk->RemoveControlBar(bar);
        else
            old->barDestroyed(bar);
    }
    bar->setDockBar(this);
    pendingRepaint = true;
    if (gframeWindow* frame = parentFrame())
        frame->delayRecalcLayout();
    // Makes the next layout keep this bar's share while the others give way, instead of scaling it
    // down with them.
    lastResizedBar = bar;
}

void DKDockBar::RemoveControlBar(gcontrolBar* bar, int excluded)
{
    int i = findBar(bar, excluded);
    if (i < 0)
        return;
    int e = rowEndOf(i);
    // Alone means that a row end stands directly on both sides. Rows after it will then move up.
    bool alone = list[static_cast<size_t>(i - 1)].isRowEnd() && e == i + 1;
    uint32_t id = bar->id() & 0xffff;
    // A placeholder with the bar's id stays behind so that ReDockControlBar can find the spot
    // again. A bar whose id is 0 cannot be found that way and leaves none.
    if (id != 0)
        list[static_cast<size_t>(i)] = gdockEntry::placeholderOf(id);
    // When the bar's new entry is next to the old one the later rows hardly shift, so they are not
    // queued.
    if (alone && std::abs(i - excluded) > 1)
        for (int k = i + 1; k < static_cast<int>(list.size()); ++k)
            if (gcontrolBar* b = list[static_cast<size_t>(k)].bar; b && b->isBarVisible())
                addToRepaints(b);
    // One placeholder per id is enough. If another exists, this entry goes, along with a row end
    // left doubled by it.
    if (id == 0 || findPlaceholder(id, i) >= 0) {
        list.erase(list.begin() + i);
        if (i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)].isRowEnd() &&
            list[static_cast<size_t>(i - 1)].isRowEnd())
            list.erase(list.begin() + i);
    }
    // Both places hold plain pointers, so the bar is taken out before it can outlive its stay
    // here.
    std::erase(repaints, bar);
    if (lastResizedBar == bar)
        lastResizedBar = nullptr;
    if (bar->dockBar() == this)
        bar->setDockBar(nullptr);
    gframeWindow* frame = parentFrame();
    if (!frame)
        return;
    // A floating frame without visible bars is destroyed if it holds none at all, and merely
    // hidden if hidden ones remain to be shown again. Destroying stands last because it takes the
    // frame's child windows with it.
    if (isFloatingKind() && dockedVisibleCount() == 0) {
        if (dockedCount() == 0)
            frame->destroyWindow();
        else
            frame->showWindow(swHide);
    } else {
        frame->delayRecalcLayout();
    }
}

void DKDockBar::OnBarVisibilityChanged(gcontrolBar* bar)
{
    int i = findBar(bar);
    if (i < 0)
        return;
    int e = rowEndOf(i);
    // Showing or hiding the sole bar of a row makes the row appear or vanish, so the visible bars
    // in later rows shift and need redrawing.
    if (list[static_cast<size_t>(i - 1)].isRowEnd() && e == i + 1)
        for (int k = e + 1; k < static_cast<int>(list.size()); ++k)
            if (gcontrolBar* b = list[static_cast<size_t>(k)].bar; b && b->isBarVisible())
                addToRepaints(b);
    if (bar->isBarVisible())
        addToRepaints(bar);
    pendingRepaint = true;
    // A bar that reappears keeps its earlier share in the next layout; one that was hidden is not
    // among the row's visible bars and is ignored there.
    lastResizedBar = bar;
}

void DKDockBar::barDestroyed(gcontrolBar* bar)
{
    gdockBar::barDestroyed(bar);
    // Pointers to the destroyed bar are dropped at once, since a later flush or layout would
    // otherwise use them.
    std::erase(repaints, bar);
    if (lastResizedBar == bar)
        lastResizedBar = nullptr;
}

// Dragging a strip -----------------------------------------------------------------------------

DKBarSizer* DKDockBar::sizerAt(gpoint at)
{
    for (auto& s : sizerList)
        if (s->rect.contains(at.x, at.y))
            return s.get();
    return nullptr;
}

void DKDockBar::drawOutline()
{
    gframeWindow* frame = parentFrame();
    if (!frame || !drag.sizer)
        return;
    // The outline is one pixel narrower than the strip on both long sides.
    grect r = drag.sizer->rect;
    if (drag.sizer->orientation == DKBarSizer::vertical) {
        r.left += 1;
        r.right -= 1;
    } else {
        r.top += 1;
        r.bottom -= 1;
    }
    // Adds up the offsets to reach frame coordinates, the reverse of the loop in CalcSizerLimits.
    // The outline is drawn on the frame because a strip may be dragged outside this dock bar.
    for (gwindow* w = this; w && w != frame; w = w->parent()) {
        grect at = w->windowRect();
        r = {r.left + at.left, r.top + at.top, r.right + at.left, r.bottom + at.top};
    }
    drag.sizer->lastOutline = r;
    drag.sizer->lastOutlineBorder = {5, 5};
    drag.outline.draw(*frame, r, drag.sizer->lastOutlineBorder);
}

void DKDockBar::endDrag(bool apply)
{
    DKBarSizer* s = drag.sizer;
    // Button and key handlers may call this without a drag, and then nothing happens.
    if (!s)
        return;
    // Cleared first, so a call that comes back in while the capture is released or the drag
    // applied finds no drag.
    drag.sizer = nullptr;
    drag.outline.erase();
    if (captureWindow() == this)
        releaseCapture();
    int32_t delta = leadingEdge(*s) - (s->orientation == DKBarSizer::vertical ? drag.start.left : drag.start.top);
    if (!apply) {
        // A cancelled strip goes back to where the press found it, since the mouse moves changed
        // its rectangle directly.
        s->rect = drag.start;
        return;
    }
    if (delta != 0)
        ApplySizerDrag(*s, delta);
}

void DKDockBar::OnLButtonDown(uint32_t, gpoint at)
{
    if (drag.sizer)
        return;
    DKBarSizer* s = sizerAt(at);
    // A window that holds the mouse keeps it: no drag starts.
    if (!s || captureWindow())
        return;
    // The limits are computed once here, before the first move needs them, and hold for the whole
    // drag.
    CalcSizerLimits(*s);
    setCapture(*this);
    // Outstanding painting is done before the outline goes on top, so it does not land on it
    // afterwards.
    redrawNow();
    if (gframeWindow* frame = parentFrame())
        frame->redrawNow();
    drag.sizer = s;
    drag.start = s->rect;
    // Keeps the pressed point under the mouse: a press at 203 on a strip starting at 200 gives 3,
    // and a move to 250 puts the strip at 247.
    drag.grab = (s->orientation == DKBarSizer::vertical ? at.x : at.y) - leadingEdge(*s);
    drawOutline();
}

void DKDockBar::OnMouseMove(uint32_t, gpoint at)
{
    if (DKBarSizer* s = drag.sizer) {
        // Another window has taken the mouse, so no release will arrive here and the drag is
        // cancelled.
        if (captureWindow() != this) {
            endDrag(false);
            return;
        }
        int32_t lead = (s->orientation == DKBarSizer::vertical ? at.x : at.y) - drag.grab;
        lead = std::max(lead, s->minTrack);
        // maxTrack limits the trailing edge, so 568 allows a leading edge of 562. This check comes
        // after the minimum and wins if the two conflict.
        if (lead + sizerThickness > s->maxTrack)
            lead = s->maxTrack - sizerThickness;
        moveLeadingEdge(*s, lead);
        drawOutline();
        return;
    }
    const DKDrawMetrics& m = dkMetrics();
    DKBarSizer* s = sizerAt(at);
    setWindowCursor(*this, !s ? m.arrow : s->orientation == DKBarSizer::vertical ? m.verticalSizer : m.horizontalSizer);
}

void DKDockBar::OnLButtonUp(uint32_t, gpoint) { endDrag(true); }

void DKDockBar::OnRButtonDown(uint32_t, gpoint) { endDrag(false); }

bool DKDockBar::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    if (!drag.sizer)
        return false;
    if (key == vkEscape)
        endDrag(false);
    // During a drag other keys are swallowed as well, so they do not start anything else.
    return true;
}
