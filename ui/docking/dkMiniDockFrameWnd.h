#pragma once
// The small frame a floating bar lives in: it holds one floating dock bar and sizes itself to
// it. It draws its own caption (with its bar's title and a close box) and borders, and sends
// a press there to its bar's drag tracker: the caption drags the bar, a border resizes it.
#include <cstdint>

#include "ui/qt/controlbar.h"
#include "ui/docking/dkDockBar.h"

class DKMDIFrameWnd;

// Styles of a floating frame's window.
constexpr uint32_t mfsSyncActive = 0x0100;
constexpr uint32_t mfs4ThickFrame = 0x0200;
constexpr uint32_t mfsThickFrame = 0x0400;
constexpr uint32_t mfsMoveFrame = 0x0800;
constexpr uint32_t fwsSnapToBars = 0x1000;
constexpr uint32_t mfsBlockSysMenu = 0x2000;

// Where a point of the frame lies.
enum dkHitCode : int {
    htNowhere = 0,
    htClient = 1,
    htCaption = 2,
    htLeft = 10,
    htRight = 11,
    htTop = 12,
    htTopLeft = 13,
    htTopRight = 14,
    htBottom = 15,
    htBottomLeft = 16,
    htBottomRight = 17,
    htBorder = 18, // a border that does not size
    htClose = 20,
};

class DKMiniDockFrameWnd : public gframeWindow {
public:
    // The frame's drawn borders and caption, in pixels.
    static constexpr int32_t borderSize = 4;
    static constexpr int32_t captionHeight = 18;

    DKMiniDockFrameWnd();
    ~DKMiniDockFrameWnd() override;

    // The frame (hidden) and its floating dock bar, owned by the docking frame.
    bool Create(DKMDIFrameWnd* parent, uint32_t barStyle);
    void RecalcLayout(bool notify = true) override;
    // Sizes the frame to its bars and moves it to (x, y) on the screen.
    virtual void FitAndMove(int32_t x, int32_t y, bool notify);

    DKDockBar& dockBar() { return floatingBar; }
    // A show state (show command) the next layout applies; -1: none.
    int pendingShow = -1;
    DKMDIFrameWnd* dockSite() const { return site; }
    // The first bar docked in the frame, if any.
    gcontrolBar* firstBar() const;
    int hitTest(gpoint at) const;
    // The window rectangle for a client (bar area) rectangle; grown by the borders and caption.
    static grect calcWindowRect(const grect& client);
    // The bar area inside the borders and caption.
    grect innerRect() const;

    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnLButtonDown(uint32_t flags, gpoint at) override;
    void OnLButtonDblClk(uint32_t flags, gpoint at) override;
    void OnLButtonUp(uint32_t flags, gpoint at) override;
    void OnMouseMove(uint32_t flags, gpoint at) override;
    void OnRButtonDown(uint32_t flags, gpoint at) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    // Hides every bar; the frame goes with its last visible bar.
    void OnClose() override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    void bringToTop();
    DKDockBar floatingBar{true};
    DKMDIFrameWnd* site = nullptr;
    bool fitting = false;
    // A caption drag of a several-bars frame moves the frame itself.
    bool movingFrame = false;
    gpoint moveStart;
    grect moveFrom;
};
