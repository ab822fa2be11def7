#pragma once
// The window of the layer: the base that the system's windows, controls and dialogs extend.
// A gwindow is a C++ object with handlers; the QWidget behind it exists between create (or
// attaching to a dialog's control) and its destruction. Everything here runs on the
// user-interface thread, except posting and sending through the window's handle.
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/gstr.h"
#include "platform/drawing.h"
#include "platform/menutemplate.h"
#include "platform/windowpost.h"

class QAction;
class QMenu;
class QMenuBar;
class gwindow;
class gdialog;
struct gscrollBars;

// A window resource the platform could not make.
class gresourceException : public std::runtime_error {
public:
    explicit gresourceException(const std::string& what) : std::runtime_error(what) {}
};

// Window styles
constexpr uint32_t wsPopup = 0x80000000;
constexpr uint32_t wsChild = 0x40000000;
constexpr uint32_t wsMinimize = 0x20000000;
constexpr uint32_t wsVisible = 0x10000000;
constexpr uint32_t wsDisabled = 0x08000000;
constexpr uint32_t wsClipSiblings = 0x04000000;
constexpr uint32_t wsClipChildren = 0x02000000;
constexpr uint32_t wsMaximize = 0x01000000;
constexpr uint32_t wsCaption = 0x00c00000;
constexpr uint32_t wsBorder = 0x00800000;
constexpr uint32_t wsVScroll = 0x00200000;
constexpr uint32_t wsHScroll = 0x00100000;
constexpr uint32_t wsSysMenu = 0x00080000;
constexpr uint32_t wsThickFrame = 0x00040000;
constexpr uint32_t wsGroup = 0x00020000;
constexpr uint32_t wsTabStop = 0x00010000;
constexpr uint32_t wsMinimizeBox = 0x00020000;
constexpr uint32_t wsMaximizeBox = 0x00010000;
constexpr uint32_t wsOverlappedWindow = wsCaption | wsSysMenu | wsThickFrame | wsMinimizeBox | wsMaximizeBox;

// Class styles
constexpr uint32_t csVRedraw = 0x0001;
constexpr uint32_t csHRedraw = 0x0002;
constexpr uint32_t csDblClks = 0x0008;
constexpr uint32_t csParentDc = 0x0080;
constexpr uint32_t csSaveBits = 0x0800;

// Show commands
constexpr int swHide = 0;
constexpr int swShowNormal = 1;
constexpr int swShowMinimized = 2;
constexpr int swShowMaximized = 3;
constexpr int swShowNoActivate = 4;
constexpr int swShow = 5;
constexpr int swMinimize = 6;
constexpr int swRestore = 9;

// Size types of OnSize
constexpr uint32_t sizeRestored = 0;
constexpr uint32_t sizeMinimized = 1;
constexpr uint32_t sizeMaximized = 2;

// Mouse flags
constexpr uint32_t mkLButton = 0x01;
constexpr uint32_t mkRButton = 0x02;
constexpr uint32_t mkShift = 0x04;
constexpr uint32_t mkControl = 0x08;
constexpr uint32_t mkMButton = 0x10;

// Scroll bars and the codes of their actions.
constexpr int sbHorz = 0;
constexpr int sbVert = 1;
constexpr uint32_t sbLineUp = 0;
constexpr uint32_t sbLineDown = 1;
constexpr uint32_t sbPageUp = 2;
constexpr uint32_t sbPageDown = 3;
constexpr uint32_t sbThumbPosition = 4;
constexpr uint32_t sbThumbTrack = 5;
constexpr uint32_t sbTop = 6;
constexpr uint32_t sbBottom = 7;
constexpr uint32_t sbEndScroll = 8;
struct gscrollInfo {
    int32_t min = 0;
    int32_t max = 0;
    uint32_t page = 0;
    int32_t pos = 0;
};

// Virtual keys: letters and digits are their upper-case ASCII codes.
constexpr uint32_t vkBack = 0x08;
constexpr uint32_t vkTab = 0x09;
constexpr uint32_t vkReturn = 0x0d;
constexpr uint32_t vkShift = 0x10;
constexpr uint32_t vkControl = 0x11;
constexpr uint32_t vkMenu = 0x12;
constexpr uint32_t vkEscape = 0x1b;
constexpr uint32_t vkSpace = 0x20;
constexpr uint32_t vkPrior = 0x21;
constexpr uint32_t vkNext = 0x22;
constexpr uint32_t vkEnd = 0x23;
constexpr uint32_t vkHome = 0x24;
constexpr uint32_t vkLeft = 0x25;
constexpr uint32_t vkUp = 0x26;
constexpr uint32_t vkRight = 0x27;
constexpr uint32_t vkDown = 0x28;
constexpr uint32_t vkInsert = 0x2d;
constexpr uint32_t vkDelete = 0x2e;
constexpr uint32_t vkF1 = 0x70;
uint32_t virtualKeyFromQt(int key);
// Whether vkShift, vkControl or vkMenu is down, as the keyboard events so far left it.
bool isModifierKeyDown(uint32_t virtualKey);

// How a class's windows behave; registered by name before the first window of the class.
struct gwindowClassInfo {
    std::string name;
    uint32_t style = 0;
    bool hasBackground = false; // without one the window paints all of itself
    gsystemColour background = gsystemColour::window;
    bool arrowCursor = false;
};

// Registers the class; false when one of that name exists already. A class that cannot be
// registered (no name, a name over 255 bytes) throws gresourceException.
bool registerWindowClass(const gwindowClassInfo& info);
const gwindowClassInfo* findWindowClass(const std::string& name);

// The state of a command that update handlers fill in: asked when a menu opens, on idle
// and before a shortcut runs the command.
struct gcommandUi {
    uint32_t id = 0;
    bool enabled = true;
    int checked = 0;
    bool hasText = false;
    gstr text;
    bool visible = true; // a menu item that stands for nothing now (an empty list's) is hidden
    // Set: the command shows enabled, but running it tells the operator this text (why it
    // cannot run for him now) instead of doing nothing.
    gstr refusal;
    void enable(bool on = true) { enabled = on; }
    void refuse(const gstr& why) { refusal = why; }
    void show(bool on = true) { visible = on; }
    void setCheck(int state = 1) { checked = state; }
    void setText(const gstr& t)
    {
        text = t;
        hasText = true;
    }
};

enum class gcommandCode {
    run,    // run the command
    update, // fill in its state
    probe,  // tell whether this target runs it
};

// Anything that takes commands by id: windows, and the documents and application objects
// that windows route their commands to.
class gcommandTarget {
public:
    virtual ~gcommandTarget() = default;
    // True when this target handled the request. The default answers from the handlers
    // registered with onCommand and onUpdate.
    virtual bool OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui);

    void onCommand(uint32_t id, std::function<void()> handler);
    void onUpdate(uint32_t id, std::function<void(gcommandUi&)> handler);

private:
    std::map<uint32_t, std::function<void()>> commandHandlers;
    std::map<uint32_t, std::function<void(gcommandUi&)>> updateHandlers;
};

// Where application-wide commands end up when no window takes them.
void setApplicationCommandTarget(gcommandTarget* target);

// Tells the operator why a command he ran was refused (gcommandUi::refuse), from the window
// it was run in; without a teller, a message box shows the text.
using gcommandRefusalTeller = std::function<void(gwindow& from, uint32_t commandId, const gstr& why)>;
void setCommandRefusalTeller(gcommandRefusalTeller teller);

// Accelerators: a key with modifiers that runs a command of the top-level window.
constexpr uint32_t accShift = 0x04;
constexpr uint32_t accControl = 0x08;
constexpr uint32_t accAlt = 0x10;
struct gaccelerator {
    uint32_t modifiers = 0;
    uint32_t key = 0; // virtual key
    uint32_t command = 0;
};

// The link from a QWidget to the gwindow that handles it.
struct gwidgetLink {
    gwindow* owner = nullptr;
    const gwindowClassInfo* windowClass = nullptr;
    uint32_t controlId = 0;
    uint32_t windowStyle = 0;
    int busy = 0;              // inside one of its own events
    bool acceptsFiles = false; // files dropped on it go to OnDropFiles
    bool wantsAllKeys = false; // a dialog's Enter and Escape reach it rather than the dialog
};

// What maximising a top-level window gives it: its size and where its top left corner goes
// (the desktop's frame around it not counted). The layer fills in the work area of the screen
// the window is on; OnGetMinMaxInfo may enlarge it.
struct gminMaxInfo {
    gsize maxSize;
    gpoint maxPosition;
    bool operator==(const gminMaxInfo&) const = default;
};

// What a window is made with; PreCreateWindow may change it before the window exists.
struct gcreateParams {
    std::string className;
    gstr text;
    uint32_t style = 0;
    grect place;
};
gwidgetLink* linkOf(QWidget* widget);

class gwindow : public gcommandTarget {
public:
    gwindow();
    gwindow(const gwindow&) = delete;
    gwindow& operator=(const gwindow&) = delete;
    // Destroys the window when it still exists.
    ~gwindow() override;

    // Makes the window: a child of parent (wsChild) or a top-level window owned by parent.
    // Runs PreCreateWindow, then OnCreate, then shows it when the style has wsVisible
    // (maximised with wsMaximize). The class must be registered; false when it is not or
    // when PreCreateWindow or OnCreate refuses.
    bool create(const char* className, const gstr& text, uint32_t style, const grect& place, gwindow* parent, uint32_t id = 0);
    // Takes over a control of the dialog (its custom controls, for example): runs
    // PreSubclassWindow. False when the dialog has no such control or it has its handler.
    bool subclassDlgItem(uint32_t id, gdialog& dialog);
    void destroyWindow();

    bool exists() const { return widget != nullptr; }
    // Where the window's children and its client area are: the window itself, unless it
    // has a frame of the platform's around its client area (a document window).
    virtual QWidget* clientWidget() const { return widget; }
    gwindowHandle handle() const { return windowHandle; }
    uint32_t id() const;
    uint32_t style() const;
    void modifyStyle(uint32_t remove, uint32_t add);
    gwindow* parent() const;
    gwindow* owner() const { return ownerWindow; }
    gwindow* topLevel();
    QWidget* qwidget() const { return widget; }

    // Geometry in pixels; the window rectangle is in the parent's client coordinates
    // (screen coordinates for a top-level window).
    grect clientRect() const;
    grect windowRect() const;
    // Where a top-level window sits when it is neither maximised nor minimised, as moveWindow
    // places it (the desktop's frame around it not counted).
    grect normalPlace() const;
    void moveWindow(const grect& place, bool repaint = true);
    bool showWindow(int command);
    bool isVisible() const;
    void enableWindow(bool enable);
    bool isEnabled() const;
    void setWindowText(const gstr& text);
    gstr windowText() const;
    void setFocus();
    bool hasFocus() const;
    // Raises a top-level window above the others and makes it the active one.
    void bringToFront();
    // Raises a top-level window above the others, leaving the active one as it is.
    void raiseWindow();
    bool isMaximized() const;
    bool isMinimized() const;
    // Files dropped on the window (a top-level one) go to OnDropFiles.
    void dragAcceptFiles(bool accept = true);
    // In a dialog: Enter and Escape go to the window's key handlers, not to the dialog.
    void wantAllKeys(bool want = true);

    // Marks the area (null: all) for painting; updateWindow paints what is marked at once.
    void invalidate(const grect* area = nullptr);
    void updateWindow();
    // Paints the area (null: all) now, when the window is visible.
    void redrawNow(const grect* area = nullptr);

    // Scroll bars along the right and bottom edges, inside the window: the client area is
    // what they leave. A bar shows while its range (max - min + 1) is larger than its page and
    // its page is not 0; the position stays within min and the limit.
    void setScrollInfo(int bar, const gscrollInfo& info);
    gscrollInfo scrollInfo(int bar) const;
    void setScrollPos(int bar, int32_t position);
    int32_t scrollPos(int bar) const;
    // The highest position: max - page + 1 (max when the page is 0).
    int32_t scrollLimit(int bar) const;
    bool hasScrollBar(int bar) const;
    // A vertical bar's width, a horizontal bar's height.
    static int32_t scrollBarSize(int bar);
    // Moves the pixels of the client area; what they uncover is marked for painting.
    void scrollWindow(int32_t dx, int32_t dy);
    // What the user's action on a bar does (tests act through it too): OnHScroll or
    // OnVScroll, after which the bar shows the position the handler left.
    void scrollBarAction(int bar, uint32_t code, int32_t trackPosition = 0);

    // Timers by id: setting an id again restarts it; killing one stops it for good, even
    // when its time has come while the user-interface thread was busy.
    void setTimer(uint32_t timerId, uint32_t milliseconds);
    bool killTimer(uint32_t timerId);

    bool postMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0,
                     std::unique_ptr<gmessagePayload> payload = nullptr);
    int64_t sendMessage(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0,
                        std::unique_ptr<gmessagePayload> payload = nullptr);

    // Commands: runs the command through this window, its parents, its owner and the
    // application when its update handlers leave it enabled; true when it ran.
    bool runCommand(uint32_t commandId);
    // The state of the command as the update handlers on the same route see it; a command
    // that nobody runs is disabled.
    gcommandUi queryCommand(uint32_t commandId);
    void setAccelerators(std::vector<gaccelerator> table);
    const std::vector<gaccelerator>& accelerators() const { return acceleratorTable; }
    // Keys of the window's commands that still work while a modal dialog is in front of it,
    // when the dialog and its controls leave the key alone (F4 acknowledges alarms whatever
    // dialog the operator has open); each command's state decides as ever. The application's
    // main window's are the ones the dialogs look at.
    void setModalAccelerators(std::vector<gaccelerator> table) { modalAcceleratorTable = std::move(table); }
    const std::vector<gaccelerator>& modalAccelerators() const { return modalAcceleratorTable; }

    // The window rectangle that gives this client rectangle; a window without borders of the
    // platform's (all but top-level windows here) needs nothing around its client area.
    virtual void CalcWindowRect(grect& /*rect*/) {}

    // Dialog units converted through the window's dialog (the default GUI font's units).
    grect mapDialogRect(const grect& units) const;

    // Handlers, called by the layer.
    // May change how the window is made; false refuses it.
    virtual bool PreCreateWindow(gcreateParams& /*params*/) { return true; }
    virtual void PreSubclassWindow() {}
    virtual int OnCreate() { return 0; } // -1 refuses the window
    virtual void OnDestroy() {}
    // The window and its widget are gone; a window object that deletes itself does it here.
    virtual void PostNcDestroy() {}
    virtual void OnPaint(gdeviceContext& dc, const grect& area);
    virtual void OnSize(uint32_t /*type*/, int32_t /*cx*/, int32_t /*cy*/) {}
    virtual void OnLButtonDown(uint32_t /*flags*/, gpoint /*at*/) {}
    virtual void OnLButtonUp(uint32_t /*flags*/, gpoint /*at*/) {}
    virtual void OnLButtonDblClk(uint32_t flags, gpoint at) { OnLButtonDown(flags, at); }
    virtual void OnRButtonDown(uint32_t /*flags*/, gpoint /*at*/) {}
    virtual void OnRButtonUp(uint32_t /*flags*/, gpoint /*at*/) {}
    virtual void OnMouseMove(uint32_t /*flags*/, gpoint /*at*/) {}
    // Key handlers answer false to let the layer's default handling go on.
    virtual bool OnKeyDown(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*flags*/) { return false; }
    virtual bool OnKeyUp(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*flags*/) { return false; }
    // A typed character as a Windows-1252 byte.
    virtual bool OnChar(uint32_t /*character*/, uint32_t /*repeat*/, uint32_t /*flags*/) { return false; }
    virtual void OnTimer(uint32_t /*timerId*/) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnContextMenu(gpoint /*screenAt*/) {}
    // An action on a scroll bar; position is the thumb's for sbThumbTrack and sbThumbPosition.
    virtual void OnHScroll(uint32_t /*code*/, int32_t /*position*/) {}
    virtual void OnVScroll(uint32_t /*code*/, int32_t /*position*/) {}
    // The desktop's colour scheme changed (top-level windows).
    virtual void OnSysColorChange() {}
    // A top-level window is being maximised: what it becomes. A place other than the work area
    // of its screen is kept by the layer itself (the desktop maximises to the work area only):
    // the window then counts as maximised while it stays there.
    virtual void OnGetMinMaxInfo(gminMaxInfo& /*info*/) {}
    // Local files dropped on the window, their paths in the system's code page; the folders
    // among them too (whoever opens them tells them apart).
    virtual void OnDropFiles(const std::vector<gstr>& /*paths*/) {}
    // The close box, msgClose or a system close: destroys the window unless overridden.
    virtual void OnClose() { destroyWindow(); }
    // A control's notification: code 0 (a click) is the command of the control's id.
    virtual bool OnControlNotify(uint32_t controlId, uint32_t code) { return code == 0 && runCommand(controlId); }
    // Posted and sent messages: msgClose and msgCommand are handled before this.
    virtual int64_t OnMessage(gwindowMessage& /*message*/) { return 0; }
    // Every posted or sent message comes here first.
    virtual int64_t WindowProc(gwindowMessage& message);

    // Layer internals, public for the widget classes.
    void attachWidget(QWidget* w);
    void widgetGone();
    void layoutScrollBars();
    void deliverTimer(int qtTimerId);
    bool dispatchKey(QKeyEvent* event, bool down);
    // Maximises beyond the work area when OnGetMinMaxInfo asks for it; false when it keeps
    // the desktop's maximised place.
    bool maximizeBeyondWorkArea();

protected:
    QWidget* widget = nullptr;
    bool ownsWidget = false; // made by create (or a dialog), not taken over from a dialog
    gwindow* ownerWindow = nullptr;

private:
    gwindowHandle windowHandle = noWindow;
    std::map<uint32_t, int> timers; // id -> Qt timer id
    std::vector<gaccelerator> acceleratorTable;
    std::vector<gaccelerator> modalAcceleratorTable;
    std::unique_ptr<gscrollBars> bars;
    // While maximised beyond the work area: where the window went, and its normal place.
    struct enlargement {
        QRect maximized;
        QRect normal;
    };
    std::optional<enlargement> enlarged;
    bool isEnlarged() const;
};

// The window that handles a widget, if any.
gwindow* windowOf(QWidget* widget);
// The application's main window: when its window is destroyed the application's event
// loop ends, as when the user closes the program. Null: none.
void setApplicationMainWindow(gwindow* window);
gwindow* applicationMainWindow();
// Raises the modal window that is up (a question, a dialog) above the others and activates
// it; false when none is up.
bool bringModalWindowForward();
// Finds the live window of a handle (user-interface thread).
gwindow* windowFromHandle(gwindowHandle handle);

// A menu of commands. Opening it asks each item's update handlers through the window it
// belongs to; choosing an item runs the command through that window.
class gmenu {
public:
    explicit gmenu(gwindow* target = nullptr);
    ~gmenu();
    gmenu(const gmenu&) = delete;
    gmenu& operator=(const gmenu&) = delete;

    void appendItem(uint32_t commandId, const gstr& text);
    void appendSeparator();
    gmenu& appendPopup(const gstr& text);
    // The items of a template's pop-up, with their own pop-ups.
    void appendItems(const std::vector<gmenuTemplate>& items);
    void setTarget(gwindow* target);
    // Opens the menu at a desktop point and returns at once; a chosen item runs its command.
    void popup(gpoint desktop);
    // Fills in every item's state from the update handlers.
    void update();
    // The pop-ups in the order they were appended.
    size_t popupCount() const { return popups.size(); }
    gmenu& popup(size_t index) { return *popups.at(index); }
    QMenu* qmenu() { return menu; }

private:
    void appendCommand(uint32_t commandId, const QString& text);
    gmenu& appendPopupTitled(const QString& title);

    QMenu* menu;
    gwindow* target;
    std::vector<std::unique_ptr<gmenu>> popups;
};

// A window's menu bar, made from a template: a child along the top of the window's client
// area that the window's layout places (a frame's layout pass puts it above every bar). Its
// pop-ups are menus of the window (gmenu).
class gmenuBar {
public:
    gmenuBar(gwindow& window, const gmenuTemplate& bar);
    ~gmenuBar();
    gmenuBar(const gmenuBar&) = delete;
    gmenuBar& operator=(const gmenuBar&) = delete;

    size_t popupCount() const { return popups.size(); }
    gmenu& popup(size_t index) { return *popups.at(index); }
    // The height the bar needs at that width (its pop-ups' titles may wrap); 0 once the
    // window is gone.
    int32_t heightFor(int32_t width) const;
    void place(const grect& where);
    QMenuBar* qmenuBar() const;

private:
    QPointer<QMenuBar> bar;
    std::vector<std::unique_ptr<gmenu>> popups;
};

// Actions bound to commands (the buttons of a tool bar, for example): each idle moment
// refreshes their state from the update handlers, and triggering one runs its command
// through the target window.
class gcommandActions {
public:
    explicit gcommandActions(gwindow* target);
    ~gcommandActions();
    gcommandActions(const gcommandActions&) = delete;
    gcommandActions& operator=(const gcommandActions&) = delete;

    void bind(QAction* action, uint32_t commandId);
    void update();

private:
    struct binding;
    gwindow* target;
    std::vector<std::unique_ptr<binding>> bindings;
    int idleTask;
};
