#pragma once
// The docking library's dock bar: lays its bars out in rows, gives a row of library bars a
// strip to size it from and strips between its bars, lets the user drag those strips, and
// repaints after a layout only the bars that moved.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/qt/controlbar.h"

class DKControlBar;

// A strip the user drags to size a row (kind rowEdge) or two neighbours in a row (kind
// betweenBars). Rebuilt by every layout that is not a query.
struct DKBarSizer {
    enum kindOf { rowEdge = 0, betweenBars = 1 };
    enum orientationOf { horizontal = 0, vertical = 1 }; // vertical strips move left and right
    int kind = rowEdge;
    int orientation = horizontal;
    grect rect;    // dock bar client coordinates
    int entry = 0; // row edge: the row's first entry; between bars: the bar before the strip
    bool confirmed = false;
    int32_t minTrack = 0; // limits of the strip's leading edge
    int32_t maxTrack = 0;
    grect lastOutline;
    gsize lastOutlineBorder;
    bool eraseOnly = false;
    bool finalDrawing = false;
};

// An etched line between rows.
struct DKRowDivider {
    int orientation = DKBarSizer::horizontal;
    grect rect;
    bool confirmed = false;
};

class DKDockBar : public gdockBar {
public:
    explicit DKDockBar(bool floating = false);
    ~DKDockBar() override;

    // The window of the dock bar (kind docked or floating, as constructed).
    bool Create(gwindow* parent, uint32_t style, uint32_t id);

    gsize CalcFixedLayout(bool stretch, bool horz) override;
    int64_t OnSizeParent(gsizeParentLayout& layout) override;
    void DoPaint(gdeviceContext& dc) override;

    // Docks the bar; dropRect (dock bar client coordinates) chooses the row and place, none
    // appends a new last row.
    void DockControlBar(gcontrolBar* bar, const grect* dropRect = nullptr);
    // Puts the bar back where its placeholder is, else as docking does.
    void ReDockControlBar(gcontrolBar* bar, const grect* dropRect = nullptr);
    // The bar's entry (outside the excluded index) becomes its placeholder.
    void RemoveControlBar(gcontrolBar* bar, int excluded = -1);
    virtual void OnBarVisibilityChanged(gcontrolBar* bar);
    // Paints the bars of the repaint list, if any.
    virtual void FlushRepaints();

    virtual void AddBarSizer(int kind, int orientation, const grect& rect, int entry);
    virtual void CalcSizerLimits(DKBarSizer& sizer);
    virtual void AddRowDivider(int orientation, const grect& rect);
    // Brings the factors of the row's visible library bars to a sum of 1, keeping the kept
    // bar's share where it can; returns the number of those bars.
    virtual int NormalizeRowFactors(int rowStart, gcontrolBar* kept);
    virtual void ApplySizerDrag(DKBarSizer& sizer, int32_t delta);
    // The outline a bar dragged over this dock bar shows, for the drag rectangle and the mouse
    // (client coordinates): as wide as the dock bar when the bar would be alone in its row,
    // else the share the row would give it. row, lastRect and lastPoint carry what the
    // previous call shaped (row -1: none), so that the outline only follows the mouse while
    // it stays over one shared row.
    virtual grect CalcDropRect(gcontrolBar* bar, const grect& rect, gpoint mouse, int& row, grect& lastRect, gpoint& lastPoint);

    void barDestroyed(gcontrolBar* bar) override;

    const std::vector<std::unique_ptr<DKBarSizer>>& sizers() const { return sizerList; }
    const std::vector<std::unique_ptr<DKRowDivider>>& dividers() const { return dividerList; }
    const std::vector<gcontrolBar*>& repaintList() const { return repaints; }
    bool repaintPending() const { return pendingRepaint; }
    gcontrolBar* lastResized() const { return lastResizedBar; }
    void setLastResized(gcontrolBar* bar) { lastResizedBar = bar; }
    // The sizer being dragged, if any.
    const DKBarSizer* dragging() const { return drag.sizer; }

    bool horizontal() const { return (barStyle() & cbrsOrientHorz) != 0 || !(barStyle() & cbrsOrientVert); }
    // Bottom and right dock bars grow toward the frame's inside from their far edge.
    bool farSide() const { return (barStyle() & (cbrsAlignBottom | cbrsAlignRight)) != 0; }

    int OnCreate() override;
    void OnDestroy() override;
    void OnMouseMove(uint32_t flags, gpoint at) override;
    void OnLButtonDown(uint32_t flags, gpoint at) override;
    void OnLButtonUp(uint32_t flags, gpoint at) override;
    void OnRButtonDown(uint32_t flags, gpoint at) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;

private:
    struct dragState {
        DKBarSizer* sizer = nullptr;
        grect start;      // the strip before the drag
        int32_t grab = 0; // the mouse's offset from the strip's leading edge
        gdragOutline outline;
    };

    gsize floatingLayout(bool stretch, bool horz);
    // The steps of a docked layout, in the order CalcFixedLayout takes them.
    struct layoutPass;
    struct layoutRow;
    void startPass(layoutPass& pass, gsize fixed);
    layoutRow measureRow(const layoutPass& pass, int start);
    void layPlainRow(layoutPass& pass, layoutRow& row);
    void breakRowAt(const layoutPass& pass, layoutRow& row, int index);
    void layStretchRow(layoutPass& pass, layoutRow& row);
    void addRowEdge(const layoutPass& pass, const layoutRow& row);
    void placeBar(layoutPass& pass, gcontrolBar* bar, const grect& local, int index, bool acrossChanges);
    void carryOutDelayedShows(layoutPass& pass, const layoutRow& row);
    void endPass(layoutPass& pass);
    gsize withBorders(gsize size, bool stretch, bool horz);
    uint32_t modeFor(const gcontrolBar* bar) const;
    void addToRepaints(gcontrolBar* bar);
    int rowStartOf(int index) const;
    int rowEndOf(int index) const;
    struct dropPlace {
        int pos;          // where the bar's entry goes; -1: a new last row
        bool newFirstRow; // above the first row
    };
    dropPlace dropPlaceOf(const grect& drop) const;
    int insertPosition(const grect& drop);
    void takeStyles(gcontrolBar* bar);
    DKBarSizer* sizerAt(gpoint at);
    void drawOutline();
    void endDrag(bool apply);

    std::vector<gcontrolBar*> repaints;
    std::vector<std::unique_ptr<DKRowDivider>> dividerList;
    std::vector<std::unique_ptr<DKBarSizer>> sizerList;
    gsizeParentLayout* layoutParams = nullptr;
    bool flushing = false;
    bool pendingRepaint = false;
    gcontrolBar* lastResizedBar = nullptr;
    dragState drag;
};
