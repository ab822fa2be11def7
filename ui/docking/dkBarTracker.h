#pragma once
// The drag tracker of a library bar: dragging the bar (by itself or by its floating frame's
// caption) with an outline of where it would dock or float, resizing a floating bar by its
// frame's border, and toggling between docked and floating. Tracking runs on the mouse
// capture, one event at a time: the bar (or its frame) hands its mouse and key events here
// while the tracker is not idle. Losing the capture cancels as Escape does.
#include <cstdint>

#include "ui/qt/controlbar.h"

class DKControlBar;
class DKDockBar;
class DKMDIFrameWnd;

class DKBarTracker : public gdockContext {
public:
    explicit DKBarTracker(DKControlBar& bar);
    ~DKBarTracker() override;

    // point: the mouse on the screen.
    virtual void StartDrag(gpoint point);
    virtual void StartResize(int hitCode, gpoint point);
    virtual void ToggleDocking();

    bool tracking() const { return state != idle; }
    bool isDragging() const { return state == dragging; }
    bool isResizing() const { return state == resizing; }
    // Events while tracking; points on the screen. The key handlers answer whether they took
    // the key.
    void mouseMove(gpoint point);
    void leftButtonUp(gpoint point);
    void rightButtonDown();
    bool keyDown(uint32_t key);
    bool keyUp(uint32_t key);
    // Ends the drag or resize with nothing changed.
    void cancel();

    // The dock site: the frame the bar docks in and floats from.
    DKMDIFrameWnd* dockSite() const;

    // Candidate rectangles (screen coordinates).
    grect dragHorz, dragVert, frameHorz, frameVert;
    // The dock bar under the mouse, if any.
    gdockBar* dockBarUnderMouse = nullptr;
    bool flip = false;       // Shift: the other orientation
    bool forceFloat = false; // Ctrl: float wherever the mouse is
    int hitCode = 0;
    gpoint startPoint{0, 0};
    gpoint lastPoint{0, 0};
    // The outline shown: its rectangle (screen), border and kind; empty when none.
    grect outlineRect;
    gsize outlineBorder;
    bool outlineFloating = false;
    // What CalcDropRect shaped last (dock bar client coordinates), row -1: none.
    int rowUnderMouse = -1;
    grect lastShaped;
    gpoint lastShapedPoint{0, 0};

    // Where the bar last sat docked (mruDockRect of the base, in its dock bar's coordinates)
    // and floated. A negative floating position means it never floated.
    uint32_t mruDockId = 0;
    uint32_t mruFloatStyle = cbrsAlignTop;
    gpoint mruFloatPos{-1, -1};

private:
    enum stateOf { idle, dragging, resizing };
    DKControlBar& libraryBar();
    bool beginTracking();
    void endTracking();
    void moveTo(gpoint point);
    void stretchTo(gpoint point);
    gdockBar* canDock(const grect& rect, uint32_t sides) const;
    gdockBar* dockingUnderMouse(gpoint mouse) const;
    bool barHorizontal() const;
    // False when there is nothing to track, or the capture was lost (the drag is then cancelled).
    bool checkCapture();
    void drawOutline();
    void endDrag();
    void endResize();

    stateOf state = idle;
    gdragOutline outline;
    gsize floatingBefore; // the floating size a cancelled resize restores
};
