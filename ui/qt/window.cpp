/*
 * Ties gwindow objects to Qt widgets and carries events, commands, scrolling, timers and menus
 * between them. The widget's link names its owner and the window points back at the widget:
 * attachWidget makes that pair, widgetGone or the window's destructor breaks it. Qt events enter
 * through the gwidgetFor overrides, which call the owner's handlers, mostly under a busy count
 * that postpones deletion. Commands from menus, messages, bound actions and a dialog's accept or
 * reject meet in runCommand, which asks queryCommand for the state and then walks the route of
 * parents, owners and application.
 */
#include "ui/qt/window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>

#include "platform/messagebox.h"
#include "ui/qt/dialog.h"
#include "ui/qt/dispatch.h"
#include "ui/qt/layerqueue.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/screens.h"
#include "ui/qt/widgets.h"
#include "platform/textcodec.h"
#include "platform/uithread.h"

// The scroll bars of a window that has any.
struct gscrollBars {
    // Both arrays are indexed by sbHorz and sbVert. The bars are children of the window's widget
    // and die with it, which the QPointers notice.
    gscrollInfo info[2];
    QPointer<QScrollBar> widget[2];
};

// Window classes ----------------------------------------------------------------------

namespace {
std::map<std::string, gwindowClassInfo>& classes()
{
    // Made at the first call, so classes can be registered during static initialisation. Map nodes
    // do not move when others are added, so the pointers that findWindowClass gives out, and that
    // widgets keep, stay valid.
    static std::map<std::string, gwindowClassInfo> table;
    return table;
}

gcommandTarget* applicationTarget = nullptr;
gwindow* mainWindow = nullptr;
}

bool registerWindowClass(const gwindowClassInfo& info)
{
    // The name must have 1 to 255 characters. A name already taken keeps its first registration,
    // and the second attempt returns false.
    if (info.name.empty() || info.name.size() > 255)
        throw gresourceException("window class \"" + info.name + "\" cannot be registered");
    return classes().emplace(info.name, info).second;
}

const gwindowClassInfo* findWindowClass(const std::string& name)
{
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : &it->second;
}

// Commands ---------------------------------------------------------------------------

bool gcommandTarget::OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui)
{
    switch (code) {
    case gcommandCode::run: {
        auto it = commandHandlers.find(id);
        if (it == commandHandlers.end())
            return false;
        auto handler = it->second; // the handler may replace itself
        handler();
        return true;
    }
    case gcommandCode::update: {
        auto it = updateHandlers.find(id);
        // An update without a gcommandUi to fill counts as not handled, so the caller's walk along
        // the route goes on.
        if (it == updateHandlers.end() || !ui)
            return false;
        it->second(*ui);
        return true;
    }
    // Tells whether a run handler exists without running it; queryCommand uses this for commands
    // that have no update handler.
    case gcommandCode::probe: return commandHandlers.count(id) != 0;
    }
    return false;
}

void gcommandTarget::onCommand(uint32_t id, std::function<void()> handler) { commandHandlers[id] = std::move(handler); }

void gcommandTarget::onUpdate(uint32_t id, std::function<void(gcommandUi&)> handler) { updateHandlers[id] = std::move(handler); }

void setApplicationCommandTarget(gcommandTarget* target) { applicationTarget = target; }

namespace {
gcommandRefusalTeller& refusalTeller()
{
    static gcommandRefusalTeller teller;
    return teller;
}
}

void setCommandRefusalTeller(gcommandRefusalTeller teller) { refusalTeller() = std::move(teller); }

// Keys -------------------------------------------------------------------------------

namespace {
// The modifiers of the key event being handled: a handler asks about the keys of its event.
const QKeyEvent* keyInHand = nullptr;
}

bool isModifierKeyDown(uint32_t virtualKey)
{
    // Outside a key event, the modifiers are those Qt last recorded for the application.
    const Qt::KeyboardModifiers m = keyInHand ? keyInHand->modifiers() : QGuiApplication::keyboardModifiers();
    switch (virtualKey) {
    case vkShift: return m & Qt::ShiftModifier;
    case vkControl: return m & Qt::ControlModifier;
    case vkMenu: return m & Qt::AltModifier;
    default: return false;
    }
}

// Letters, digits and function keys are contiguous in Qt, so an offset is enough: Key_C is Key_A +
// 2 and gives 'C', Key_F5 gives vkF1 + 4. A key without a counterpart gives 0, for which
// dispatchKey skips OnKeyDown and OnKeyUp but still delivers the characters.
uint32_t virtualKeyFromQt(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint32_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint32_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vkF1 + static_cast<uint32_t>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_Alt: return vkMenu;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    default: return 0;
    }
}

namespace {
uint32_t mouseFlags(const QMouseEvent* e)
{
    // Qt's buttons() is the state after the event: a press includes its own button, while a
    // release no longer does.
    uint32_t f = 0;
    if (e->buttons() & Qt::LeftButton)
        f |= mkLButton;
    if (e->buttons() & Qt::RightButton)
        f |= mkRButton;
    if (e->buttons() & Qt::MiddleButton)
        f |= mkMButton;
    if (e->modifiers() & Qt::ShiftModifier)
        f |= mkShift;
    if (e->modifiers() & Qt::ControlModifier)
        f |= mkControl;
    return f;
}

gpoint pointOf(const QMouseEvent* e)
{
    // Relative to the widget's top left corner and rounded from Qt's fractional position.
    QPoint p = e->position().toPoint();
    return {p.x(), p.y()};
}
}

// Widgets ----------------------------------------------------------------------------

gwidgetLink* linkOf(QWidget* widget) { return widget ? dynamic_cast<gwidgetLink*>(widget) : nullptr; }

// Null for a plain Qt widget and also for a linked widget whose window has gone or was never
// attached.
gwindow* windowOf(QWidget* widget)
{
    gwidgetLink* l = linkOf(widget);
    return l ? l->owner : nullptr;
}

template <class Base>
gwidgetFor<Base>::~gwidgetFor()
{
    // This is how a window learns that Qt deleted its widget, for instance along with a parent.
    // The link part of the object still exists here, so widgetGone can find it and clear the
    // owner.
    if (owner)
        owner->widgetGone();
}

template <class Base>
void gwidgetFor<Base>::paintEvent(QPaintEvent* e)
{
    gbusyWidget busyNow(this);
    QPainter painter(this);
    gqtDeviceContext dc(painter, this->palette());
    QRect r = e->rect();
    // QRect's right() is the last column inside, whereas grect's right lies one past it, so the
    // width is added: left 10 and width 5 give 15, not 14.
    grect area{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    // The class background goes down before OnPaint, which draws over it. Qt's own painting runs
    // only for a widget with neither owner nor window class.
    if (windowClass && windowClass->hasBackground)
        dc.fillSolidRect(area, dc.systemColour(windowClass->background));
    if (owner)
        owner->OnPaint(dc, area);
    else if (!windowClass)
        Base::paintEvent(e);
}

template <class Base>
void gwidgetFor<Base>::resizeEvent(QResizeEvent* e)
{
    gbusyWidget busyNow(this);
    Base::resizeEvent(e);
    if (owner) {
        // The owner is asked rather than the widget, since a window enlarged by
        // maximizeBeyondWorkArea counts as maximised although Qt holds it in its normal state.
        uint32_t type = owner->isMaximized() ? sizeMaximized : this->isMinimized() ? sizeMinimized : sizeRestored;
        owner->layoutScrollBars();
        // OnSize gets the size left beside the scroll bars, not the widget's full size.
        grect client = owner->clientRect();
        owner->OnSize(type, client.width(), client.height());
    }
}

template <class Base>
void gwidgetFor<Base>::mousePressEvent(QMouseEvent* e)
{
    gbusyWidget busyNow(this);
    if (!owner)
        return Base::mousePressEvent(e);
    // Once there is an owner, the other buttons reach no handler and the base class does not see
    // them either.
    if (e->button() == Qt::LeftButton)
        owner->OnLButtonDown(mouseFlags(e), pointOf(e));
    else if (e->button() == Qt::RightButton)
        owner->OnRButtonDown(mouseFlags(e), pointOf(e));
}

template <class Base>
void gwidgetFor<Base>::mouseReleaseEvent(QMouseEvent* e)
{
    gbusyWidget busyNow(this);
    if (!owner)
        return Base::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        owner->OnLButtonUp(mouseFlags(e), pointOf(e));
    else if (e->button() == Qt::RightButton)
        owner->OnRButtonUp(mouseFlags(e), pointOf(e));
}

template <class Base>
void gwidgetFor<Base>::mouseDoubleClickEvent(QMouseEvent* e)
{
    gbusyWidget busyNow(this);
    if (!owner)
        return Base::mouseDoubleClickEvent(e);
    // Qt sends the second press of a double click as this event and not as a press. A class
    // without csDblClks must therefore get it as OnLButtonDown, or every second fast click would
    // be lost.
    bool doubleClicks = windowClass && (windowClass->style & csDblClks);
    if (e->button() == Qt::LeftButton) {
        if (doubleClicks)
            owner->OnLButtonDblClk(mouseFlags(e), pointOf(e));
        else
            owner->OnLButtonDown(mouseFlags(e), pointOf(e));
    } else if (e->button() == Qt::RightButton) {
        // The right button has no double-click handler, so its second press counts as a plain one.
        owner->OnRButtonDown(mouseFlags(e), pointOf(e));
    }
}

template <class Base>
void gwidgetFor<Base>::mouseMoveEvent(QMouseEvent* e)
{
    gbusyWidget busyNow(this);
    if (!owner)
        return Base::mouseMoveEvent(e);
    owner->OnMouseMove(mouseFlags(e), pointOf(e));
}

template <class Base>
void gwidgetFor<Base>::keyPressEvent(QKeyEvent* e)
{
    gbusyWidget busyNow(this);
    // A key the window does not take goes on to the base class; that is how QDialog gets to see
    // Escape and Return.
    if (!owner || !owner->dispatchKey(e, true))
        Base::keyPressEvent(e);
}

template <class Base>
void gwidgetFor<Base>::keyReleaseEvent(QKeyEvent* e)
{
    gbusyWidget busyNow(this);
    if (!owner || !owner->dispatchKey(e, false))
        Base::keyReleaseEvent(e);
}

template <class Base>
void gwidgetFor<Base>::timerEvent(QTimerEvent* e)
{
    gbusyWidget busyNow(this);
    if (owner)
        owner->deliverTimer(e->timerId());
    else
        Base::timerEvent(e);
}

template <class Base>
void gwidgetFor<Base>::focusInEvent(QFocusEvent* e)
{
    gbusyWidget busyNow(this);
    Base::focusInEvent(e);
    if (owner)
        owner->OnSetFocus();
}

template <class Base>
void gwidgetFor<Base>::focusOutEvent(QFocusEvent* e)
{
    gbusyWidget busyNow(this);
    Base::focusOutEvent(e);
    if (owner)
        owner->OnKillFocus();
}

template <class Base>
void gwidgetFor<Base>::contextMenuEvent(QContextMenuEvent* e)
{
    gbusyWidget busyNow(this);
    if (!owner)
        return Base::contextMenuEvent(e);
    // Desktop coordinates, which gmenu::popup expects, unlike the widget coordinates of the mouse
    // handlers.
    owner->OnContextMenu({e->globalPos().x(), e->globalPos().y()});
}

template <class Base>
void gwidgetFor<Base>::closeEvent(QCloseEvent* e)
{
    gbusyWidget busyNow(this);
    if (!owner)
        return Base::closeEvent(e);
    // The window decides; it destroys itself when it agrees.
    e->ignore();
    // The same handler serves msgClose in WindowProc, so both ways of closing get the same
    // decision.
    owner->OnClose();
}

template <class Base>
void gwidgetFor<Base>::dragEnterEvent(QDragEnterEvent* e)
{
    if (takesDroppedFiles(this, e->mimeData()))
        e->acceptProposedAction();
    else
        Base::dragEnterEvent(e);
}

template <class Base>
void gwidgetFor<Base>::dragMoveEvent(QDragMoveEvent* e)
{
    if (takesDroppedFiles(this, e->mimeData()))
        e->acceptProposedAction();
    else
        Base::dragMoveEvent(e);
}

template <class Base>
void gwidgetFor<Base>::dropEvent(QDropEvent* e)
{
    gbusyWidget busyNow(this);
    if (deliverDroppedFiles(this, e->mimeData()))
        e->acceptProposedAction();
    else
        Base::dropEvent(e);
}

template <class Base>
void gwidgetFor<Base>::changeEvent(QEvent* e)
{
    gbusyWidget busyNow(this);
    Base::changeEvent(e);
    // The desktop's colours changed: top-level windows hear it, as the platform tells them.
    if (e->type() == QEvent::PaletteChange && owner && this->isWindow())
        owner->OnSysColorChange();
    // Maximised by the user through the desktop: once the desktop is done, the window may go
    // beyond the work area.
    if (e->type() == QEvent::WindowStateChange && owner && this->isWindow() && this->isMaximized())
        QTimer::singleShot(0, this, [this] {
            // Tested again because the window may have been detached or restored before the event
            // loop got here. With the widget as the timer's context, the call is dropped if the
            // widget is deleted first.
            if (owner && this->isMaximized())
                owner->maximizeBeyondWorkArea();
        });
}

namespace {
std::vector<gstr> localFilesOf(const QMimeData* data)
{
    std::vector<gstr> paths;
    if (!data || !data->hasUrls())
        return paths;
    // Links to remote places are left out, so a mixed drag yields just its local files and a
    // purely remote one yields an empty list.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(gstr(utf8ToCp1252(url.toLocalFile().toStdString()).c_str()));
    return paths;
}
}

bool takesDroppedFiles(QWidget* widget, const QMimeData* data)
{
    // Asked at enter, at each move and again at the drop, so a window that stops accepting files
    // in mid-drag refuses the drop.
    gwidgetLink* l = linkOf(widget);
    return l && l->owner && l->acceptsFiles && !localFilesOf(data).empty();
}

bool deliverDroppedFiles(QWidget* widget, const QMimeData* data)
{
    if (!takesDroppedFiles(widget, data))
        return false;
    linkOf(widget)->owner->OnDropFiles(localFilesOf(data));
    return true;
}

// The template's members are defined in this file, so the two bases in use are instantiated here
// for the rest of the program to link against. Another base needs its own line.
template class gwidgetFor<QWidget>;
template class gwidgetFor<QDialog>;

void gdialogWidget::keyPressEvent(QKeyEvent* e)
{
    // The window and QDialog come first. An event still accepted afterwards was used by one of
    // them, and the main window's accelerators must not act on it a second time.
    gwidgetFor<QDialog>::keyPressEvent(e);
    if (e->isAccepted() || (!isModal() && windowModality() == Qt::NonModal))
        return;
    gwindow* main = applicationMainWindow();
    // The main window is passed over when this dialog is its own widget.
    if (main && main != owner && qtlayer::runAccelerator(*main, main->modalAccelerators(), *e))
        e->accept();
}

void gdialogWidget::reject()
{
    gbusyWidget busyNow(this);
    // QDialog::reject is not called, so the dialog stays open unless the handler of command 2 ends
    // it. The same holds for accept and command 1.
    if (owner)
        owner->runCommand(2);
}

void gdialogWidget::accept()
{
    gbusyWidget busyNow(this);
    if (owner)
        owner->runCommand(1);
}

void gdialogWidget::done(int result)
{
    // Only endDialog ends the dialog's loop.
    if (allowDone)
        QDialog::done(result);
}

// gwindow -----------------------------------------------------------------------------

gwindow::gwindow() = default;

gwindow::~gwindow()
{
    if (mainWindow == this)
        mainWindow = nullptr;
    if (!widget)
        return;
    // Too late for the handlers of a class that is already gone.
    QWidget* w = widget;
    gwidgetLink* l = linkOf(w);
    // Cut before the widget is deleted: otherwise its destructor would call widgetGone on a window
    // already half destroyed.
    if (l)
        l->owner = nullptr;
    unregisterWindowHandle(windowHandle);
    windowHandle = noWindow;
    widget = nullptr;
    // A control taken over by subclassDlgItem belongs to its dialog and is left alive, unless it
    // carries a window class.
    if (ownsWidget || (l && l->windowClass)) {
        // The window is being destroyed inside one of its widget's events. Deleting the widget now
        // would return into a dead object, so it is hidden and deleted from the event loop.
        if (l && l->busy > 0) {
            w->hide();
            w->deleteLater();
        } else {
            delete w;
        }
    }
}

// Creation goes in a fixed order: PreCreateWindow may change the parameters, the class is looked
// up, the widget is made and linked, OnCreate runs, and showing comes last. False means that the
// window has no widget of its own making, or already had one before the call.
bool gwindow::create(const char* className, const gstr& text, uint32_t style, const grect& place, gwindow* parent, uint32_t id)
{
    if (widget)
        return false;
    if (!isUiThread())
        throw gresourceException("a window can only be made on the user-interface thread");
    gcreateParams params{className ? className : "", text, style, place};
    if (!PreCreateWindow(params))
        return false;
    // Read back, together with the class name and the place, so that what PreCreateWindow changed
    // takes effect.
    style = params.style;
    const gwindowClassInfo* info = findWindowClass(params.className);
    if (!info)
        return false;
    gwindowWidget* w;
    if (style & wsChild) {
        // A child needs a parent with a client widget; the test comes before anything is
        // allocated.
        QWidget* host = parent ? parent->clientWidget() : nullptr;
        if (!host)
            return false;
        w = new gwindowWidget(host);
        // A child that the tab key stops at takes the focus from the keyboard and the mouse.
        if (style & wsTabStop)
            w->setFocusPolicy(Qt::StrongFocus);
    } else {
        // A pop-up without caption or border is a bare picture on the desktop; one with an
        // owner stays above that owner while both show, as the window manager keeps a
        // transient window above its parent (a plain window would go under the owner shown
        // after it).
        const bool bare = (style & wsPopup) && !(style & (wsCaption | wsThickFrame));
        const bool owned = parent && parent->widget;
        Qt::WindowFlags kind = Qt::Window;
        // A pop-up with neither caption nor thick frame gets a frameless splash window when owned
        // and a frameless plain window when not; with either of the two styles it stays an
        // ordinary Qt window.
        if (bare)
            kind = (owned ? Qt::SplashScreen : Qt::Window) | Qt::FramelessWindowHint;
        // Here the owner's widget becomes the Qt parent, so deleting the owner's widget deletes
        // this one too.
        w = new gwindowWidget(owned ? parent->widget : nullptr, kind);
        ownerWindow = parent;
        w->setWindowTitle(toQString(params.text));
    }
    // Set before attachWidget and OnCreate, because id(), style() and the paint and double-click
    // events read them from the link.
    w->windowClass = info;
    w->controlId = id;
    w->windowStyle = style;
    if (!info->hasBackground)
        w->setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (info->arrowCursor)
        w->setCursor(Qt::ArrowCursor);
    w->setGeometry(params.place.left, params.place.top, params.place.width(), params.place.height());
    ownsWidget = true;
    attachWidget(w);
    // A handler refuses the window with -1. By then it is fully attached, so destroyWindow takes
    // it down and OnDestroy runs as usual.
    if (OnCreate() == -1) {
        destroyWindow();
        return false;
    }
    // OnCreate may have destroyed the window without returning -1, so the widget is tested again;
    // the return value does the same after showing.
    if (widget) {
        widget->setEnabled(!(style & wsDisabled));
        if (style & wsVisible)
            showWindow((style & wsMaximize) ? swShowMaximized : (style & wsMinimize) ? swShowMinimized : swShow);
    }
    return widget != nullptr;
}

void gwindow::wantAllKeys(bool want)
{
    if (gwidgetLink* l = widget ? linkOf(widget) : nullptr)
        l->wantsAllKeys = want;
}

bool gwindow::subclassDlgItem(uint32_t controlId, gdialog& dialog)
{
    if (widget)
        return false;
    QWidget* control = dialog.item(controlId);
    gwidgetLink* l = linkOf(control);
    // Refuses a control that cannot carry a window or already has one, since a link holds a single
    // owner.
    if (!l || l->owner)
        return false;
    // The dialog keeps ownership of the control, so this object's destructor must not delete it.
    ownsWidget = false;
    attachWidget(control);
    PreSubclassWindow();
    return true;
}

void gwindow::attachWidget(QWidget* w)
{
    widget = w;
    // Events can reach the window from this line on, because the overrides look for the owner
    // here.
    if (gwidgetLink* l = linkOf(w))
        l->owner = this;
    windowHandle = registerWindowHandle(this);
}

void setApplicationMainWindow(gwindow* window) { mainWindow = window; }

gwindow* applicationMainWindow() { return mainWindow; }

bool bringModalWindowForward()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    modal->raise();
    modal->activateWindow();
    return true;
}

void gwindow::widgetGone()
{
    // A second call finds no widget and does nothing, so OnDestroy and PostNcDestroy run once for
    // each attached widget.
    if (!widget)
        return;
    // The widget, the link and the handle are still in place here, so a handler can use the window
    // one last time.
    OnDestroy();
    if (mainWindow == this) {
        mainWindow = nullptr;
        // Losing the main window's widget ends the application's event loop with code 0.
        QCoreApplication::exit(0);
    }
    if (gwidgetLink* l = linkOf(widget))
        l->owner = nullptr;
    unregisterWindowHandle(windowHandle);
    windowHandle = noWindow;
    widget = nullptr;
    timers.clear();
    // Comes last so that an override may delete this object: none of its members is touched
    // afterwards.
    PostNcDestroy();
}

void gwindow::destroyWindow()
{
    if (!widget)
        return;
    // Kept in a local, because widgetGone clears the member and PostNcDestroy may delete the
    // window before deleteLater is reached.
    QWidget* w = widget;
    gwidgetLink* l = linkOf(w);
    bool busy = l && l->busy > 0;
    for (auto& t : timers)
        w->killTimer(t.second);
    if (busy) {
        // The widget is inside one of its own events: it goes once that event is over, but
        // the window is gone now.
        w->hide();
        widgetGone();
        w->deleteLater();
    } else {
        delete w; // its destructor tells the window
    }
}

uint32_t gwindow::id() const
{
    gwidgetLink* l = linkOf(widget);
    return l ? l->controlId : 0;
}

uint32_t gwindow::style() const
{
    gwidgetLink* l = linkOf(widget);
    uint32_t s = l ? l->windowStyle : 0;
    if (widget) {
        // These two bits are read from the widget, as they change without modifyStyle. Qt reports
        // a child of a hidden parent as not visible, so wsVisible is then missing even if the
        // child itself was shown.
        s = widget->isVisible() ? (s | wsVisible) : (s & ~wsVisible);
        s = widget->isEnabled() ? (s & ~wsDisabled) : (s | wsDisabled);
    }
    return s;
}

void gwindow::modifyStyle(uint32_t remove, uint32_t add)
{
    gwidgetLink* l = linkOf(widget);
    if (!l)
        return;
    // Removal comes before addition, so a bit given in both ends up set. The widget is touched
    // only for the visible and disabled bits that the call names.
    l->windowStyle = (l->windowStyle & ~remove) | add;
    if ((remove | add) & wsVisible)
        widget->setVisible((l->windowStyle & wsVisible) != 0);
    if ((remove | add) & wsDisabled)
        widget->setEnabled(!(l->windowStyle & wsDisabled));
}

gwindow* gwindow::parent() const
{
    // A top-level window has no parent in this sense, even when its widget has a Qt parent; that
    // relation counts as ownership.
    if (!widget || widget->isWindow())
        return nullptr;
    // Plain Qt containers in between carry no window and are stepped over.
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
        if (gwindow* w = windowOf(p))
            return w;
    return nullptr;
}

gwindow* gwindow::topLevel()
{
    gwindow* w = this;
    while (gwindow* p = w->parent())
        w = p;
    return w;
}

grect gwindow::clientRect() const
{
    QWidget* client = clientWidget();
    if (!client)
        return {};
    // A widget of 300 by 200 with just a vertical bar 16 wide gives a client area of 284 by 200.
    // The result stops at zero when the widget is narrower than its bar.
    grect r{0, 0, client->width(), client->height()};
    if (hasScrollBar(sbVert))
        r.right = std::max(0, r.right - scrollBarSize(sbVert));
    if (hasScrollBar(sbHorz))
        r.bottom = std::max(0, r.bottom - scrollBarSize(sbHorz));
    return r;
}

// Scroll bars ----------------------------------------------------------------------------

namespace {
bool barShows(const gscrollInfo& info)
{
    // Counted in 64 bits, since max - min + 1 can exceed 32. A range of 0 to 99 holds 100 lines: a
    // page of 100 hides the bar, a page of 20 shows it. Without a page, max above min is enough.
    int64_t range = static_cast<int64_t>(info.max) - info.min + 1;
    return info.page > 0 ? range > static_cast<int64_t>(info.page) : info.max > info.min;
}

int32_t limitOf(const gscrollInfo& info)
{
    if (info.page == 0)
        return info.max;
    // The last position that still fills the page: 0 to 99 with a page of 20 gives 80. A page of
    // 200 would give -100 and is held at min.
    return std::max(info.min, static_cast<int32_t>(static_cast<int64_t>(info.max) - info.page + 1));
}
}

int32_t gwindow::scrollBarSize(int) { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void gwindow::setScrollInfo(int bar, const gscrollInfo& info)
{
    if (bar != sbHorz && bar != sbVert)
        return;
    if (!bars)
        bars = std::make_unique<gscrollBars>();
    gscrollInfo& mine = bars->info[bar];
    // Compared with the state after the change, to learn whether the client area gained or lost a
    // bar.
    bool before = widget && barShows(mine);
    mine = info;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With 0 to 99 and a page of 20, a position of 95 becomes 80.
    mine.pos = std::clamp(mine.pos, mine.min, std::max(mine.min, limitOf(mine)));
    // Without a widget the values are just stored.
    if (!widget)
        return;
    QPointer<QScrollBar>& w = bars->widget[bar];
    if (!w) {
        w = new QScrollBar(bar == sbHorz ? Qt::Horizontal : Qt::Vertical, widget);
        w->setFocusPolicy(Qt::NoFocus);
        // Listens to actions rather than to value changes, so the window hears what the user asked
        // for and decides the position itself.
        QObject::connect(w, &QAbstractSlider::actionTriggered, w, [this, bar](int action) {
            QScrollBar* q = bars->widget[bar];
            uint32_t code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: code = sbLineDown; break;
            case QAbstractSlider::SliderSingleStepSub: code = sbLineUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = sbPageDown; break;
            case QAbstractSlider::SliderPageStepSub: code = sbPageUp; break;
            case QAbstractSlider::SliderToMinimum: code = sbTop; break;
            case QAbstractSlider::SliderToMaximum: code = sbBottom; break;
            case QAbstractSlider::SliderMove: code = sbThumbTrack; break;
            default: return;
            }
            // For an action, Qt has already moved the slider but not yet its value, so the slider
            // position is the one asked for.
            scrollBarAction(bar, code, q->sliderPosition());
        });
    }
    QSignalBlocker quiet(w);
    // The range comes before the value, because Qt clamps a value to the range in force. Its top
    // is the limit and not max: Qt counts positions, while max is the last line.
    w->setRange(mine.min, std::max(mine.min, limitOf(mine)));
    w->setPageStep(static_cast<int>(std::max<uint32_t>(1, mine.page)));
    w->setValue(mine.pos);
    bool now = barShows(mine);
    // Entered when the bar has to appear or go, which changes the client size and so calls for
    // OnSize. A handler that sets the same scroll values again does not loop: the stored values
    // and the bar's state already agree by then.
    if (now != before || w->isHidden() == now) {
        w->setVisible(now);
        layoutScrollBars();
        grect client = clientRect();
        OnSize(widget->isMaximized() ? sizeMaximized : sizeRestored, client.width(), client.height());
    }
}

gscrollInfo gwindow::scrollInfo(int bar) const
{
    // An unknown bar, or a window that never had bars, yields default values instead of failing.
    return bars && (bar == sbHorz || bar == sbVert) ? bars->info[bar] : gscrollInfo{};
}

void gwindow::setScrollPos(int bar, int32_t position)
{
    gscrollInfo info = scrollInfo(bar);
    info.pos = position;
    // Goes through setScrollInfo for the clamping and the bar's update; the content is not moved,
    // which is the caller's part.
    setScrollInfo(bar, info);
}

int32_t gwindow::scrollPos(int bar) const { return scrollInfo(bar).pos; }

int32_t gwindow::scrollLimit(int bar) const { return limitOf(scrollInfo(bar)); }

bool gwindow::hasScrollBar(int bar) const
{
    return widget && bars && (bar == sbHorz || bar == sbVert) && barShows(bars->info[bar]);
}

void gwindow::layoutScrollBars()
{
    if (!bars || !widget)
        return;
    // Where both bars show, each stops short of the other. At 300 by 200 with bars of 16, the
    // horizontal one sits at y 184 and is 284 wide, the vertical one at x 284 and is 184 high,
    // with a 16 by 16 corner left over.
    bool h = hasScrollBar(sbHorz), v = hasScrollBar(sbVert);
    int32_t cx = widget->width(), cy = widget->height();
    int32_t vs = scrollBarSize(sbVert), hs = scrollBarSize(sbHorz);
    if (QScrollBar* w = bars->widget[sbHorz]) {
        w->setGeometry(0, cy - hs, std::max(0, cx - (v ? vs : 0)), hs);
        w->setVisible(h);
    }
    if (QScrollBar* w = bars->widget[sbVert]) {
        w->setGeometry(cx - vs, 0, vs, std::max(0, cy - (h ? hs : 0)));
        w->setVisible(v);
    }
}

void gwindow::scrollWindow(int32_t dx, int32_t dy)
{
    if (!widget)
        return;
    // Limited to the client area so the bars do not move with the content. Given a rectangle, Qt
    // leaves child widgets where they are and repaints the strip uncovered.
    grect c = clientRect();
    widget->scroll(dx, dy, QRect(c.left, c.top, c.width(), c.height()));
}

void gwindow::scrollBarAction(int bar, uint32_t code, int32_t trackPosition)
{
    if (bar == sbHorz)
        OnHScroll(code, trackPosition);
    else if (bar == sbVert)
        OnVScroll(code, trackPosition);
    // Looked up again, as the handler may have taken the widget away.
    if (bars && widget)
        if (QScrollBar* w = bars->widget[bar]) {
            // Moving the slider can itself signal an action, which would lead straight back into
            // this method.
            QSignalBlocker quiet(w);
            // Puts the bar where the window decided. If the handler never called setScrollPos, the
            // slider returns to the old position.
            w->setSliderPosition(bars->info[bar].pos);
        }
}

grect gwindow::windowRect() const
{
    if (!widget)
        return {};
    // A top-level window is measured with its frame in desktop coordinates, a child without one in
    // its parent's coordinates.
    QRect g = widget->isWindow() ? widget->frameGeometry() : widget->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

grect gwindow::normalPlace() const
{
    if (!widget)
        return {};
    // The enlarged case comes first: Qt takes such a window for a normal one, so its geometry
    // would be the large rectangle and not the place to restore.
    QRect g = isEnlarged()                                                             ? enlarged->normal
              : (widget->isMaximized() || widget->isMinimized()) && widget->isWindow() ? widget->normalGeometry()
                                                                                       : widget->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

bool gwindow::isEnlarged() const
{
    // Sized since, by the user or the program: no longer maximised. (The desktop may have moved
    // it a little to keep its frame on the screen.)
    return enlarged && widget && widget->size() == enlarged->maximized.size() && !widget->isMinimized();
}

bool gwindow::maximizeBeyondWorkArea()
{
    if (!widget || !widget->isWindow())
        return false;
    // Taken before anything moves. For a window already enlarged it gives the stored normal place,
    // so a second call does not lose it.
    const grect normal = normalPlace();
    // The screen is chosen by the top left corner of the fitted rectangle. If no work area
    // contains that corner, the fitted rectangle itself serves as the area.
    grect area = fitOntoScreens(normal);
    for (const gscreenInfo& screen : desktopScreens())
        if (screen.workArea.contains(area.left, area.top)) {
            area = screen.workArea;
            break;
        }
    const gminMaxInfo workArea{{area.width(), area.height()}, {area.left, area.top}};
    gminMaxInfo info = workArea;
    // The handler starts from the work area. Leaving it unchanged, or giving an empty size,
    // returns false so that showWindow maximises in the ordinary way. With a work area of 1920 by
    // 1040, an answer of 1920 by 1080 goes on.
    OnGetMinMaxInfo(info);
    if (info == workArea || info.maxSize.cx <= 0 || info.maxSize.cy <= 0)
        return false;
    const QRect place(info.maxPosition.x, info.maxPosition.y, info.maxSize.cx, info.maxSize.cy);
    // Recorded before setGeometry, so that the resize event it causes already finds the window
    // maximised and reports sizeMaximized.
    enlarged = enlargement{place, QRect(normal.left, normal.top, normal.width(), normal.height())};
    if (widget->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        widget->setWindowState(widget->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    widget->setGeometry(place);
    widget->show();
    return true;
}

void gwindow::moveWindow(const grect& place, bool repaint)
{
    if (!widget)
        return;
    widget->setGeometry(place.left, place.top, place.width(), place.height());
    if (repaint)
        widget->update();
}

bool gwindow::showWindow(int command)
{
    if (!widget)
        return false;
    bool wasVisible = widget->isVisible();
    switch (command) {
    case swHide: widget->hide(); break;
    case swShowMinimized:
    case swMinimize: widget->showMinimized(); break;
    case swShowMaximized:
        if (!isEnlarged() && !maximizeBeyondWorkArea())
            widget->showMaximized();
        break;
    case swShowNormal:
    case swRestore:
        // The stored place is used before reset drops it. If the window was sized since,
        // isEnlarged is false and the present geometry stays, but the record goes all the same.
        if (isEnlarged())
            widget->setGeometry(enlarged->normal);
        enlarged.reset();
        widget->showNormal();
        break;
    default: widget->show(); break;
    }
    return wasVisible;
}

bool gwindow::isVisible() const { return widget && widget->isVisible(); }

void gwindow::enableWindow(bool enable)
{
    if (widget)
        widget->setEnabled(enable);
}

bool gwindow::isEnabled() const { return widget && widget->isEnabled(); }

void gwindow::setWindowText(const gstr& text)
{
    if (widget)
        widget->setWindowTitle(toQString(text));
}

gstr gwindow::windowText() const { return widget ? fromQString(widget->windowTitle()) : gstr(); }

void gwindow::bringToFront()
{
    if (!widget)
        return;
    QWidget* top = widget->window();
    top->raise();
    top->activateWindow();
}

void gwindow::raiseWindow()
{
    if (widget)
        widget->window()->raise();
}

bool gwindow::isMaximized() const { return widget && (widget->isMaximized() || isEnlarged()); }

bool gwindow::isMinimized() const { return widget && widget->isMinimized(); }

void gwindow::dragAcceptFiles(bool accept)
{
    if (gwidgetLink* l = linkOf(widget)) {
        // Both are needed: Qt sends drags only to widgets that accept drops, and takesDroppedFiles
        // looks at the link's flag.
        l->acceptsFiles = accept;
        widget->setAcceptDrops(accept);
    }
}

void gwindow::setFocus()
{
    if (widget)
        widget->setFocus(Qt::OtherFocusReason);
}

bool gwindow::hasFocus() const { return widget && widget->hasFocus(); }

void gwindow::invalidate(const grect* area)
{
    if (!widget)
        return;
    // Qt gathers these requests and paints later from the event loop, unlike redrawNow, which
    // paints before it returns. A null area stands for the whole widget.
    if (area)
        widget->update(area->left, area->top, area->width(), area->height());
    else
        widget->update();
}

void gwindow::updateWindow()
{
    if (widget && widget->isVisible())
        widget->repaint(widget->visibleRegion()); // paints what is pending at once
}

void gwindow::redrawNow(const grect* area)
{
    if (!widget || !widget->isVisible())
        return;
    if (area)
        widget->repaint(area->left, area->top, area->width(), area->height());
    else
        widget->repaint();
}

void gwindow::setTimer(uint32_t timerId, uint32_t milliseconds)
{
    if (!widget)
        return;
    // An identifier has one timer at most: setting it again stops the old one, so the interval
    // starts afresh.
    auto it = timers.find(timerId);
    if (it != timers.end()) {
        widget->killTimer(it->second);
        timers.erase(it);
    }
    int qtId = widget->startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
    // Qt returns 0 when it could not start a timer; nothing is recorded then, and killTimer will
    // return false.
    if (qtId != 0)
        timers.emplace(timerId, qtId);
}

bool gwindow::killTimer(uint32_t timerId)
{
    auto it = timers.find(timerId);
    if (it == timers.end())
        return false;
    if (widget)
        widget->killTimer(it->second);
    timers.erase(it);
    return true;
}

void gwindow::deliverTimer(int qtTimerId)
{
    // A timer that was killed, or set again under a new Qt timer, is not ours any more.
    for (auto& t : timers)
        if (t.second == qtTimerId) {
            OnTimer(t.first);
            // Leaves at once, because the handler may have set or killed timers and so invalidated
            // the loop's iterator.
            return;
        }
}

bool gwindow::postMessage(uint32_t message, uint64_t wParam, int64_t lParam, std::unique_ptr<gmessagePayload> payload)
{
    return postWindowMessage(windowHandle, message, wParam, lParam, std::move(payload));
}

int64_t gwindow::sendMessage(uint32_t message, uint64_t wParam, int64_t lParam, std::unique_ptr<gmessagePayload> payload)
{
    return sendWindowMessage(windowHandle, message, wParam, lParam, std::move(payload));
}

int64_t gwindow::WindowProc(gwindowMessage& message)
{
    switch (message.message) {
    case msgClose: OnClose(); return 0;
    case msgCommand: {
        // The low 16 bits carry the command and the next 16 the notification code: 0x00010005 is
        // code 1 from control 5, while 0x00000005 runs command 5.
        uint32_t commandId = static_cast<uint32_t>(message.wParam & 0xffff);
        uint32_t code = static_cast<uint32_t>((message.wParam >> 16) & 0xffff);
        if (code == 0)
            return runCommand(commandId) ? 1 : 0;
        return OnControlNotify(commandId, code) ? 1 : 0;
    }
    default: return OnMessage(message);
    }
}

namespace {
// This window, its parents up to the top-level window, then the owners of that window in
// the same way, then the application.
std::vector<gcommandTarget*> routeOf(gwindow* start)
{
    std::vector<gcommandTarget*> route;
    for (gwindow* top = start; top;) {
        gwindow* w = top;
        for (; w; w = w->parent()) {
            route.push_back(w);
            // Trails behind w, so when the parents run out it holds the top-level window, whose
            // owner is followed next. For a control in a dialog owned by a frame, the route is
            // control, dialog, frame, application.
            top = w;
        }
        top = top->owner();
    }
    if (applicationTarget)
        route.push_back(applicationTarget);
    return route;
}
}

gcommandUi gwindow::queryCommand(uint32_t commandId)
{
    gcommandUi ui;
    ui.id = commandId;
    std::vector<gcommandTarget*> route = routeOf(this);
    for (gcommandTarget* t : route)
        if (t->OnCmdMsg(commandId, gcommandCode::update, &ui))
            return ui;
    // With no update handler on the route, the command is enabled exactly when some target could
    // run it.
    ui.enabled = false;
    for (gcommandTarget* t : route)
        if (t->OnCmdMsg(commandId, gcommandCode::probe, nullptr)) {
            ui.enabled = true;
            break;
        }
    return ui;
}

bool gwindow::runCommand(uint32_t commandId)
{
    // The state is asked for at the moment of running, so a menu or button showing an outdated
    // state cannot start a disabled command.
    const gcommandUi ui = queryCommand(commandId);
    if (!ui.enabled)
        return false;
    if (!ui.refusal.isNull()) {
        // A copy: the teller may replace itself while it asks.
        if (gcommandRefusalTeller teller = refusalTeller())
            teller(*this, commandId, ui.refusal);
        else
            showMessage(ui.refusal.c_str(), messageStyle::ok | messageStyle::iconExclamation);
        // The command counts as dealt with although its handler did not run: the user has been
        // told why.
        return true;
    }
    // The route is built afresh, since the update handlers called above may have changed the
    // windows. The first target that takes the command ends the walk.
    for (gcommandTarget* t : routeOf(this))
        if (t->OnCmdMsg(commandId, gcommandCode::run, nullptr))
            return true;
    return false;
}

void gwindow::setAccelerators(std::vector<gaccelerator> table) { acceleratorTable = std::move(table); }

bool gwindow::dispatchKey(QKeyEvent* event, bool down)
{
    uint32_t key = virtualKeyFromQt(event->key());
    uint32_t repeat = static_cast<uint32_t>(std::max(1, event->count()));
    uint32_t flags = event->isAutoRepeat() ? 0x4000 : 0;
    // Handlers can open a dialog whose own key events pass through here before this one returns.
    // The outer event is put back on leaving, also by an exception.
    const QKeyEvent* outer = keyInHand;
    keyInHand = event;
    struct restore {
        const QKeyEvent* outer;
        ~restore() { keyInHand = outer; }
    } restoreOnReturn{outer};
    if (!down)
        return key != 0 && OnKeyUp(key, repeat, flags);
    bool handled = key != 0 && OnKeyDown(key, repeat, flags);
    if (handled)
        return true;
    QString text = event->text();
    // With Control or Alt held no characters are delivered. Returning false leaves the key to the
    // base class and, in a modal dialog, to the accelerators.
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    std::string bytes = utf8ToCp1252(text.toStdString());
    // OnChar stands before the || so that each byte is delivered, even once one was handled. The
    // cast keeps accented letters positive: é is 0xE9 and arrives as 233, where a signed char
    // would give -23.
    for (char c : bytes)
        handled = OnChar(static_cast<unsigned char>(c), repeat, flags) || handled;
    return handled;
}

grect gwindow::mapDialogRect(const grect& units) const { return gqtLayer::mapDialogRect(units); }

void gwindow::OnPaint(gdeviceContext&, const grect&) {}

// Menus ------------------------------------------------------------------------------

gmenu::gmenu(gwindow* t) : menu(new QMenu), target(t)
{
    // States are refreshed just before the menu shows; between showings they may be out of date.
    QObject::connect(menu, &QMenu::aboutToShow, [this] { update(); });
}

gmenu::~gmenu()
{
    // Submenus go first. addMenu does not take ownership, so each gmenu deletes its own QMenu.
    popups.clear();
    delete menu;
}

void gmenu::appendItem(uint32_t commandId, const gstr& text) { appendCommand(commandId, toQString(text)); }

void gmenu::appendCommand(uint32_t commandId, const QString& text)
{
    QAction* a = menu->addAction(text);
    // update() reads the command back from here; an action without this data is left alone.
    a->setData(commandId);
    QObject::connect(a, &QAction::triggered, [this, commandId] {
        if (target)
            target->runCommand(commandId);
    });
}

void gmenu::appendSeparator() { menu->addSeparator(); }

gmenu& gmenu::appendPopup(const gstr& text) { return appendPopupTitled(toQString(text)); }

gmenu& gmenu::appendPopupTitled(const QString& title)
{
    // Held by pointer, so the reference returned stays good when more popups are added.
    popups.push_back(std::make_unique<gmenu>(target));
    gmenu& sub = *popups.back();
    sub.menu->setTitle(title);
    menu->addMenu(sub.menu);
    return sub;
}

void gmenu::appendItems(const std::vector<gmenuTemplate>& items)
{
    for (const gmenuTemplate& item : items) {
        if (item.isPopup())
            appendPopupTitled(QString::fromUtf8(item.text)).appendItems(item.items);
        else if (item.isSeparator())
            appendSeparator();
        else
            appendCommand(item.command, QString::fromUtf8(item.text));
    }
}

// Returns at once, so this object must outlive the menu on the screen.
void gmenu::popup(gpoint desktop) { menu->popup(QPoint(desktop.x, desktop.y)); }

void gmenu::setTarget(gwindow* t)
{
    target = t;
    // Each submenu keeps its own target, and a submenu missed here would go on calling the old
    // window.
    for (auto& p : popups)
        p->setTarget(t);
}

void gmenu::update()
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu() || !a->data().isValid())
            continue;
        uint32_t commandId = a->data().toUInt();
        gcommandUi ui = target ? target->queryCommand(commandId) : gcommandUi{};
        if (!target)
            ui.enabled = false;
        a->setEnabled(ui.enabled);
        // Checkable comes first, because Qt ignores a check on an action that is not. A click
        // toggles a checked action by itself, and the next update sets it right.
        a->setCheckable(ui.checked != 0);
        a->setChecked(ui.checked != 0);
        if (ui.hasText)
            a->setText(toQString(ui.text));
        a->setVisible(ui.visible);
    }
}

gmenuBar::gmenuBar(gwindow& window, const gmenuTemplate& menu)
{
    QWidget* host = window.clientWidget();
    // Without a client widget there is no bar; the methods below then do nothing or return zero or
    // null.
    if (!host)
        return;
    bar = new QMenuBar(host);
    // The frame's layout places it; it is never the desktop's own menu bar.
    bar->setNativeMenuBar(false);
    for (const gmenuTemplate& item : menu.items) {
        // A plain command at the top level of the template is skipped, as the bar shows popups
        // only.
        if (!item.isPopup())
            continue;
        popups.push_back(std::make_unique<gmenu>(&window));
        gmenu& popup = *popups.back();
        popup.qmenu()->setTitle(QString::fromUtf8(item.text));
        popup.appendItems(item.items);
        bar->addMenu(popup.qmenu());
    }
    bar->show();
}

gmenuBar::~gmenuBar()
{
    // The host may have deleted the bar already; the QPointer is then null and the delete has no
    // effect.
    delete bar.data();
    popups.clear();
}

int32_t gmenuBar::heightFor(int32_t width) const
{
    if (!bar)
        return 0;
    int h = bar->heightForWidth(std::max(1, width));
    // Qt answers -1 when the height does not depend on the width, so the preferred height is used
    // instead.
    return h > 0 ? h : bar->sizeHint().height();
}

QMenuBar* gmenuBar::qmenuBar() const { return bar; }

void gmenuBar::place(const grect& where)
{
    if (bar)
        bar->setGeometry(where.left, where.top, where.width(), where.height());
}

// Command actions ------------------------------------------------------------------------

struct gcommandActions::binding {
    // The action belongs to others and may go first; update() then passes over its binding.
    QPointer<QAction> action;
    uint32_t commandId;
    QMetaObject::Connection triggered;
};

// Bound actions have no moment of opening as a menu does, so an idle task keeps their state
// current.
gcommandActions::gcommandActions(gwindow* t) : target(t), idleTask(gqtLayer::addIdleTask([this] { update(); })) {}

gcommandActions::~gcommandActions()
{
    // The idle task and the connections hold a plain pointer to this object, and the actions may
    // outlive it, so both must be undone here.
    gqtLayer::removeIdleTask(idleTask);
    for (auto& b : bindings)
        QObject::disconnect(b->triggered);
}

void gcommandActions::bind(QAction* action, uint32_t commandId)
{
    auto b = std::make_unique<binding>();
    b->action = action;
    b->commandId = commandId;
    b->triggered = QObject::connect(action, &QAction::triggered, [this, commandId] {
        if (target)
            target->runCommand(commandId);
    });
    bindings.push_back(std::move(b));
}

void gcommandActions::update()
{
    for (auto& b : bindings) {
        if (!b->action)
            continue;
        gcommandUi ui = target ? target->queryCommand(b->commandId) : gcommandUi{};
        // Without a window to ask, the actions are greyed and not left in their last state.
        if (!target)
            ui.enabled = false;
        b->action->setEnabled(ui.enabled);
        b->action->setCheckable(ui.checked != 0);
        b->action->setChecked(ui.checked != 0);
        if (ui.hasText)
            b->action->setText(toQString(ui.text));
    }
}
