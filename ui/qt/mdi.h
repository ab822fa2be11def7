#pragma once
// The multiple-document frame of the layer: a frame whose pane is a document area (the MDI
// client) holding document windows, each with a frame of the platform's that the user moves,
// sizes, maximises and minimises inside the area. Tiling, cascading, arranging the minimised
// windows and closing the active one are the frame's commands; they are enabled while a
// document window is active. Leaving the program closes the frame.
#include <cstdint>
#include <vector>

#include "base/gstr.h"
#include "ui/qt/controlbar.h"

class QMdiArea;
class QMdiSubWindow;
class gmdiChildWnd;
class gmdiFrameWindow;

// System commands of a window; the low four bits are the platform's own.
constexpr uint32_t scMinimize = 0xF020;
constexpr uint32_t scMaximize = 0xF030;
constexpr uint32_t scClose = 0xF060;
constexpr uint32_t scRestore = 0xF120;

// Commands of the document windows.
constexpr uint32_t idFileClose = 57602;
constexpr uint32_t idWindowArrange = 57649;
constexpr uint32_t idWindowCascade = 57650;
constexpr uint32_t idWindowTileHorz = 57651;
constexpr uint32_t idWindowTileVert = 57652;
// The frame closes as by its close box.
constexpr uint32_t idAppExit = 57665;

// Frame style: the title follows the active document.
constexpr uint32_t fwsAddToTitle = 0x00008000;

// The document area. Its windows are placed in its client coordinates.
class gmdiClient : public gwindow {
public:
    gmdiClient();
    ~gmdiClient() override;

    // Makes the area as the frame's pane (id idwPaneFirst), which the frame's layout places.
    // With wsHScroll or wsVScroll it shows scroll bars while windows lie outside it.
    bool create(gmdiFrameWindow& frame, uint32_t style);

    gmdiFrameWindow* frame() const { return owningFrame; }
    // The document windows in the order they were made.
    std::vector<gmdiChildWnd*> children() const;
    // Bottom to top; the active window is the last one.
    std::vector<gmdiChildWnd*> stackingOrder() const;
    gmdiChildWnd* activeChild() const;
    void activate(gmdiChildWnd& child);
    // Activates the window after the active one (in the order they were made).
    void activateNext();

    // The windows that are not minimised, a maximised one restored first. Horizontal tiling
    // lays them out wide, one above the other; vertical tiling tall, side by side. With more
    // than three they form a grid of whole rows (vertical) or columns (horizontal), the later
    // rows or columns taking one window more when they do not divide evenly. Minimised windows
    // keep their row at the bottom.
    void tile(bool horizontal);
    // The windows that are not minimised, restored, each one caption lower and to the right of
    // the one below it; the active one ends on top.
    void cascade();
    // The minimised windows in a row along the bottom, left to right, wrapping upward.
    void arrangeIcons();

    QMdiArea* area() const;

    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    // The area left above the row of minimised windows.
    grect tilingArea() const;
    // The visible windows that are not minimised, bottom to top, for tiling and cascading:
    // a maximised one is restored and the minimised ones' row arranged. Nothing is done when
    // there are none.
    std::vector<gmdiChildWnd*> restoreForArranging();
    gmdiFrameWindow* owningFrame = nullptr;
};

// A document window: a frame of its own (its layout pass places its bars and its pane) inside
// the document area.
class gmdiChildWnd : public gframeWindow {
public:
    gmdiChildWnd();
    ~gmdiChildWnd() override;

    // Makes the window in the frame's document area: wsMaximize opens it maximised, wsVisible
    // shows and activates it. An empty place lets the area choose where it goes.
    bool create(gmdiFrameWindow& frame, const gstr& title, uint32_t style = wsChild | wsVisible | wsOverlappedWindow,
                const grect& place = {});

    QWidget* clientWidget() const override;
    gmdiFrameWindow* mdiFrame() const { return owningFrame; }
    QMdiSubWindow* subWindow() const;
    // The width the window's frame needs to show its whole title with its buttons.
    int32_t titleWidth() const;

    void MDIActivate();
    // A system command (scMaximize, scRestore, scMinimize, scClose) through OnSysCommand.
    void sysCommand(uint32_t command);
    // The title the frame shows for this window's document.
    virtual gstr documentTitle() const { return windowText(); }

    // Carries the command out. Also called after the user maximised, restored or minimised
    // the window with its frame's buttons, which the platform carries out itself first.
    virtual void OnSysCommand(uint32_t command);
    virtual void OnMDIActivate(bool /*active*/) {}

    // Layer internals, for the widget classes.
    void stateChanged();
    void activationChanged(bool active);

private:
    gmdiFrameWindow* owningFrame = nullptr;
    QWidget* content = nullptr;
    bool applying = false; // carrying out a system command
    uint32_t lastState = sizeRestored;
};

class gmdiFrameWindow : public gframeWindow {
public:
    gmdiFrameWindow();
    ~gmdiFrameWindow() override;

    gmdiClient* mdiClient() const { return client; }
    // The active document window; maximized tells whether it is maximised.
    gmdiChildWnd* MDIGetActive(bool* maximized = nullptr) const;
    void MDIActivate(gmdiChildWnd& child);
    void MDITile(bool horizontal);
    void MDICascade();
    void MDIIconArrange();
    void MDINext();

    // The frame's own title, the first part of the window text.
    const gstr& frameTitle() const { return ownTitle; }
    void setFrameTitle(const gstr& title) { ownTitle = title; }
    // Makes the window text from the frame's title and, with the flag, the active document's;
    // nothing unless the frame has fwsAddToTitle. Run whenever the active document window,
    // its title or its state changes.
    virtual void OnUpdateFrameTitle(bool addDocumentTitle);
    // The window text becomes text, unless it is that already.
    void setWindowTextIfChanged(const gstr& text);

    bool PreCreateWindow(gcreateParams& params) override;
    int OnCreate() override;
    void OnDestroy() override;
    // The active document window takes a command before the frame does, so that the menu,
    // the accelerators and the tool bar reach the document in front.
    bool OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui) override;

protected:
    // Makes the document area; a frame with a client object of its own makes it with
    // createClientWindow.
    virtual bool CreateClient();
    bool createClientWindow(gmdiClient& area);
    // The area is gone (the frame is being destroyed).
    void forgetClient() { client = nullptr; }

private:
    gmdiClient ownClient;
    gmdiClient* client = nullptr;
    gstr ownTitle;
};
