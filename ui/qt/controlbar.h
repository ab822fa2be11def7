#pragma once
// The bases of the docking library: control bars, dock bars with their entry list, the frame
// whose layout pass lets its bars take their sides (the parent-sizing pass), and the batch
// that moves child windows in one go. The library (ui/docking) extends them.
#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/qt/window.h"

class QWidget;
class gdockBar;
class gframeWindow;

// Bar styles: the low word of a bar's style.
constexpr uint32_t cbrsFloating = 0x0001;
constexpr uint32_t cbrsSizeFixed = 0x0002;
constexpr uint32_t cbrsSizeDynamic = 0x0004;
constexpr uint32_t cbrsFloatMulti = 0x0040;
constexpr uint32_t cbrsBorder3d = 0x0080;
constexpr uint32_t cbrsBorderLeft = 0x0100;
constexpr uint32_t cbrsBorderTop = 0x0200;
constexpr uint32_t cbrsBorderRight = 0x0400;
constexpr uint32_t cbrsBorderBottom = 0x0800;
constexpr uint32_t cbrsBorderAny = 0x0F00;
constexpr uint32_t cbrsAlignLeft = 0x1000;
constexpr uint32_t cbrsAlignTop = 0x2000;
constexpr uint32_t cbrsAlignRight = 0x4000;
constexpr uint32_t cbrsAlignBottom = 0x8000;
constexpr uint32_t cbrsAlignAny = 0xF000;
constexpr uint32_t cbrsOrientHorz = cbrsAlignTop | cbrsAlignBottom;
constexpr uint32_t cbrsOrientVert = cbrsAlignLeft | cbrsAlignRight;

// Modes of CalcDynamicLayout.
constexpr uint32_t lmStretch = 0x01;
constexpr uint32_t lmHorz = 0x02;
constexpr uint32_t lmMruWidth = 0x04;
constexpr uint32_t lmHorzDock = 0x08;
constexpr uint32_t lmVertDock = 0x10;
constexpr uint32_t lmLengthY = 0x20;
constexpr uint32_t lmCommit = 0x40;

// Flags of a deferred position.
constexpr uint32_t swpNoSize = 0x0001;
constexpr uint32_t swpNoMove = 0x0002;
constexpr uint32_t swpNoZOrder = 0x0004;
constexpr uint32_t swpNoRedraw = 0x0008;
constexpr uint32_t swpNoActivate = 0x0010;
constexpr uint32_t swpShowWindow = 0x0040;
constexpr uint32_t swpHideWindow = 0x0080;
constexpr uint32_t swpNoCopyBits = 0x0100;

// Window ids of the docking sides, the floating dock bar and the frame's document pane.
constexpr uint32_t idwDockBarTop = 59419;
constexpr uint32_t idwDockBarLeft = 59420;
constexpr uint32_t idwDockBarRight = 59421;
constexpr uint32_t idwDockBarBottom = 59422;
constexpr uint32_t idwDockBarFloat = 59423;
constexpr uint32_t idwPaneFirst = 59648;

// Window moves collected during a layout and carried out together by end (or on
// destruction). A window destroyed meanwhile is skipped.
class gdeferredPositions {
public:
    gdeferredPositions() = default;
    gdeferredPositions(const gdeferredPositions&) = delete;
    gdeferredPositions& operator=(const gdeferredPositions&) = delete;
    ~gdeferredPositions() { end(); }

    void defer(gwindow& window, const grect& place, uint32_t flags);
    void end();

    struct move {
        gwindowHandle window;
        grect place;
        uint32_t flags;
    };
    const std::vector<move>& moves() const { return pending; }

private:
    std::vector<move> pending;
};

// What the parent-sizing pass hands each bar: the rectangle still free, the size taken so
// far and the batch (none while the frame only asks what is left).
struct gsizeParentLayout {
    gdeferredPositions* batch = nullptr;
    grect rect;
    gsize sizeTotal;
    bool stretch = true;
    bool query() const { return batch == nullptr; }
};

class gcontrolBar;

// The drag-and-dock context of a bar: where it last sat docked.
class gdockContext {
public:
    explicit gdockContext(gcontrolBar& bar) : bar(bar) {}
    virtual ~gdockContext() = default;
    gcontrolBar& bar;
    grect mruDockRect;
};

// The control bar: a child window that takes a side of its frame or of a dock bar. It keeps
// its last drawing: its frame's composition shows that drawing, and DoPaint runs again only
// when the bar is redrawn (redrawBar), sized other than by a no-redraw move, or restyled.
class gcontrolBar : public gwindow {
public:
    gcontrolBar();
    ~gcontrolBar() override;

    // The window class of bars (face background), registered on first use.
    static const char* windowClass();
    // Makes the bar's window, always a child of parent; the bar style is the low word.
    bool createBar(gwindow* parent, const gstr& title, uint32_t style, const grect& place, uint32_t id);

    uint32_t barStyle() const { return barStyleBits; }
    void setBarStyle(uint32_t style);
    uint32_t dockStyle() const { return allowedSides; }
    gdockBar* dockBar() const { return dockedIn; }
    void setDockBar(gdockBar* bar) { dockedIn = bar; }
    gdockContext* dockContext() const { return context.get(); }
    bool isFloating() const;
    virtual bool isDockBar() const { return false; }
    // Visible, counting a show or hide that waits for the next layout.
    bool isBarVisible() const;
    // Shown now, whatever its parents are.
    bool windowShown() const;
    // Shows or hides the bar at the next layout pass.
    void delayShow(bool show);
    // The frame that holds the bar (its main frame or floating frame).
    gframeWindow* parentFrame() const;
    // Becomes a child of the window, keeping its own show state.
    void setParentWindow(gwindow& parent);

    // Draws the bar again (its frame, background and contents).
    void redrawBar();
    int32_t mruWidth = 32767;

    // The sizes a bar asks for: a fixed one (the full length along a stretched side, nothing
    // across), or one for a length and a mode (lm bits).
    virtual gsize CalcFixedLayout(bool stretch, bool horz);
    virtual gsize CalcDynamicLayout(int32_t length, uint32_t mode);
    // The bar's drawing inside its client area; the face-coloured background is all the
    // platform bar draws, its borders included.
    virtual void DoPaint(gdeviceContext& dc);
    // The style to lay out with: the visible bit and the bar style's 0xFF00 bits, after a
    // delayed show or hide (carried out in the layout's batch when it has one).
    virtual uint32_t RecalcDelayShow(gsizeParentLayout* layout);
    // The frame's parent-sizing pass: take a side of what is left.
    virtual int64_t OnSizeParent(gsizeParentLayout& layout);
    // The client rectangle less the borders of the bar style.
    void CalcInsideRect(grect& rect, bool horz) const;
    // Takes a side of the layout's free rectangle for a bar of that style and size; answers
    // where the bar goes.
    static grect takeSide(gsizeParentLayout& layout, uint32_t style, gsize size);

    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;
    void OnDestroy() override;

    // Layer internal: set while the batch moves the bar without redrawing it.
    bool movingQuietly = false;

protected:
    void setDockStyle(uint32_t sides) { allowedSides = sides; }
    void setDockContext(std::unique_ptr<gdockContext> c) { context = std::move(c); }
    void setOwnerWindow(gwindow* w) { ownerWindow = w; }

private:
    enum class delayed { none, show, hide };
    uint32_t barStyleBits = 0;
    uint32_t allowedSides = 0;
    gdockBar* dockedIn = nullptr;
    std::unique_ptr<gdockContext> context;
    delayed delayState = delayed::none;
    bool drawingStale = true;
    QImage drawing;
};

// One entry of a dock bar: a bar, a placeholder (the window id of a bar that left) or the
// end of a row.
struct gdockEntry {
    gcontrolBar* bar = nullptr;
    uint32_t placeholder = 0;
    static gdockEntry rowEnd() { return {}; }
    static gdockEntry holding(gcontrolBar* b) { return {b, 0}; }
    static gdockEntry placeholderOf(uint32_t id) { return {nullptr, id & 0xffff}; }
    bool isRowEnd() const { return !bar && !placeholder; }
};

// The dock bar: a bar that holds bars in rows. Entry 0 is always a row end and every row
// ends with one.
class gdockBar : public gcontrolBar {
public:
    explicit gdockBar(bool floating);
    ~gdockBar() override;

    bool isDockBar() const override { return true; }
    bool isFloatingKind() const { return floatingKind; }
    std::vector<gdockEntry>& entries() { return list; }
    const std::vector<gdockEntry>& entries() const { return list; }

    // The bar entry at the index, or null for a placeholder, a row end or no such index.
    gcontrolBar* dockedBar(int index) const;
    // The index of the bar's entry outside the excluded index, or -1.
    int findBar(const gcontrolBar* bar, int excluded = -1) const;
    int findPlaceholder(uint32_t id, int excluded = -1) const;
    int dockedCount() const;
    int dockedVisibleCount() const;
    // Called when a docked bar's window goes: its entry goes too.
    virtual void barDestroyed(gcontrolBar* bar);

    bool layoutQuery = false;
    grect layoutRect;

protected:
    std::vector<gdockEntry> list{gdockEntry::rowEnd()};

private:
    bool floatingKind;
};

// A frame window whose client area its layout pass divides: every child bar takes its side in
// turn, and the child with the id idwPaneFirst gets what is left.
class gframeWindow : public gwindow {
public:
    static constexpr uint32_t idleNotify = 0x04;
    static constexpr uint32_t idleLayout = 0x08;

    gframeWindow();
    ~gframeWindow() override;

    // The parent-sizing pass over the client rectangle (or the given one). A query moves
    // nothing and answers the rectangle left for the pane; total receives the size the bars took.
    void repositionBars(bool query, grect* leftOver = nullptr, const grect* client = nullptr, bool stretch = true,
                        gsize* total = nullptr);
    virtual void RecalcLayout(bool notify = true);
    // Asks for a layout pass when the user-interface thread is next idle.
    void delayRecalcLayout(bool notify = true);
    uint32_t idleFlags() const { return pendingIdle; }
    void clearIdleFlags(uint32_t flags) { pendingIdle &= ~flags; }
    // Runs the layout that delayRecalcLayout asked for, if any.
    void runIdleLayout();
    // The child bar with that window id.
    gcontrolBar* controlBar(uint32_t id) const;
    // Shows the text in the frame's message line (its status bar's first pane), if it has one.
    virtual void SetMessageText(const gstr& /*text*/) {}

    // The menu bar, made from the template once the window exists; the layout pass gives it
    // the top of the client area before any bar takes a side.
    void setMenu(const gmenuTemplate& menu);
    gmenuBar* menuBar() const { return menus.get(); }

    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    uint32_t pendingIdle = 0;
    int idleTask = 0;
    std::unique_ptr<gmenuBar> menus;
};

// Mouse capture: the window gets every mouse event and the keyboard until released. lost
// runs when the capture goes elsewhere before the holder releases it (another window takes
// it, or the platform's grab is taken away): a drag that holds it must then end.
void setCapture(gwindow& window, std::function<void()> lost = {});
void releaseCapture();
// The window holding the capture, or null.
gwindow* captureWindow();

// Screen coordinates: a window's client point on the screen and back.
gpoint clientToScreen(const gwindow& window, gpoint at);
gpoint screenToClient(const gwindow& window, gpoint at);
grect clientToScreen(const gwindow& window, const grect& r);
grect screenToClient(const gwindow& window, const grect& r);
// The window's rectangle on the screen.
grect screenRectOf(const gwindow& window);
// Whether the point lies on one of the screens.
bool onAnyScreen(gpoint at);
// Makes a top-level window a small tool window without the desktop's frame: the window draws
// its caption and borders itself and answers its own hit tests. Call before showing it.
void makeSelfFramedToolWindow(gwindow& window);

// Cursors of windows: the arrow and the application's cursor resources.
struct gcursor {
    int shape = -1; // -1: none
    bool valid() const { return shape >= 0; }
};
gcursor arrowCursor();
// The application's cursor with that resource number; invalid when there is none.
gcursor loadCursorResource(int id);
void setWindowCursor(gwindow& window, gcursor cursor);

// An outline drawn over a window in a halftone pattern while something is dragged: the
// border of the rectangle, borderSize thick. Drawing again moves it; erase removes it.
class gdragOutline {
public:
    gdragOutline() = default;
    ~gdragOutline();
    gdragOutline(const gdragOutline&) = delete;
    gdragOutline& operator=(const gdragOutline&) = delete;

    void draw(gwindow& over, const grect& rect, gsize borderSize);
    // The outline over the whole desktop: rect is in screen coordinates. dense draws it in a
    // solid light pattern (a docking place), else in halftone (a floating frame).
    void drawOnScreen(const grect& rect, gsize borderSize, bool dense);
    void erase();
    bool shown() const { return !overlay.isNull(); }

private:
    QPointer<QWidget> overlay;
};
