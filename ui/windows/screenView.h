#pragma once
// The window that shows one screen of the open station or of a linked computer: the view of a
// CScreenDoc inside a CChildFrame. It keeps an image of the whole screen (its surface, see
// screenSurface.h), which paints copy; the areas the model reports as changed (msgRedrawAreas)
// are drawn into it at most once a frame. Beyond the screen the window shows the dialog face and
// a one-pixel frame. It scrolls when it is smaller than the screen, opens the operator's context
// menu (right button, Shift+F10), copies the screen image to the clipboard and prints it.
//
// Coordinates: screen coordinates are the station file's; view coordinates are those less the
// screen's first corner (x1, y1 of BOUNDS); client coordinates are view coordinates less the
// scroll position. Everything here runs on the user-interface thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/qt/painter.h"
#include "ui/qt/window.h"
#include "screens/gscreenWindows.h"
#include "ui/windows/screenSurface.h"

class CScreenControlButton;
class gprinter;
struct gpageLayout;
struct gprintGeometry;
class CScreenDoc;
class gscreen;

// Commands of the view.
constexpr uint32_t idAutoSize = 32776;      // "&Taille automatique"
constexpr uint32_t idCloseAll = 32788;      // "&Fermer toutes"
constexpr uint32_t idCloseOthers = 32772;   // "Fermer a&utres"
constexpr uint32_t idCaptureScreen = 32818; // "Ca&pturer"
constexpr uint32_t idFilePrint = 57607;
constexpr uint32_t idFilePrintPreview = 57609;

class CScreenView : public gwindow, public gscreenWindow {
public:
    static const char className[];
    // Registers the view's window class unless it exists.
    static void registerClass();

    explicit CScreenView(CScreenDoc& document);
    ~CScreenView() override;

    CScreenDoc& document() const { return doc; }
    gscreen* screen() const;

    // The document's screen was set (initial: the frame fits the screen unless maximised) or
    // replaced (the frame fits only with "ResizeWindow"; then everything is redrawn).
    void OnInitialUpdate();
    void OnUpdate();

    // (|x2 - x1| + 1, |y2 - y1| + 1) of the screen's BOUNDS.
    gsize totalSize() const { return total; }
    gpoint scrollPosition() const { return scroll; }
    void scrollTo(gpoint position);
    // The parent frame resized so that its client area is the screen's size.
    void resizeParentToFit();

    // The whole screen (not only what the window shows) with the faces of its controls.
    QImage renderScreen();
    // Command 32818: the image on the clipboard; a beep and nothing else when the clipboard
    // cannot be had.
    void captureScreen();

    // Where the whole screen goes on the printer's pages under the layout.
    gprintGeometry printGeometry(const gprinter& printer, const gpageLayout& layout);
    // Prints the whole screen under the layout, one part of the image per page; every page
    // stays blank when the margins leave nothing to print on. The pages printed.
    int32_t printScreen(gprinter& printer, const gpageLayout& layout);

    // The context menu at a desktop point, in view coordinates (x, y).
    void openContextMenu(gpoint desktop, gpoint view);
    // The last context menu, open or closed (it lives until the next one).
    gmenu* contextMenu() const { return lastMenu.get(); }

    // gscreenWindow
    gwindowHandle handle() const override { return gwindow::handle(); }
    bool isDocumentView() const override { return true; }
    void activate() override;
    void redraw(const grect* area) override;
    void setRedraw(bool on) override;
    gwindowHandle createControlButton(gwindowDefinition& control, const grect& place, bool visible) override;
    void showControlButton(gwindowDefinition& control, bool visible) override;
    void destroyControlButtons() override;

    bool OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui) override;

protected:
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;
    void OnHScroll(uint32_t code, int32_t position) override;
    void OnVScroll(uint32_t code, int32_t position) override;
    void OnContextMenu(gpoint screenAt) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int64_t OnMessage(gwindowMessage& message) override;
    void OnTimer(uint32_t timerId) override;

private:
    // The screen's size taken again, the scroll bars set and the surface redrawn.
    void takeScreen();
    void updateScrollBars();
    int32_t scrollStep(int bar, uint32_t code, int32_t position) const;
    gcolour backgroundColour() const;
    // Draws the area (view coordinates, right and bottom excluded) into the surface, nothing
    // outside it.
    void drawArea(const grect& area);
    void bindCommands();

    CScreenDoc& doc;
    gsize total{0, 0};
    gpoint scroll{0, 0};
    gscreenSurface surface{*this};
    std::vector<std::unique_ptr<CScreenControlButton>> buttons;
    std::unique_ptr<gmenu> lastMenu;
};
