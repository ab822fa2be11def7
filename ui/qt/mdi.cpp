#include "ui/qt/mdi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cmath>

#include "ui/qt/painter.h"
#include "ui/qt/qtext.h"
#include "ui/qt/widgets.h"

namespace {
uint32_t sizeTypeOf(const QWidget* w)
{
    return w->isMinimized() ? sizeMinimized : w->isMaximized() ? sizeMaximized : sizeRestored;
}

class mdiArea : public QMdiArea, public gwidgetLink {
public:
    explicit mdiArea(QWidget* parent) : QMdiArea(parent) {}
    ~mdiArea() override
    {
        if (owner)
            owner->widgetGone();
    }
    QPointer<QMdiSubWindow> lastActive;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        gbusyWidget busyNow(this);
        QMdiArea::resizeEvent(e);
        if (owner)
            owner->OnSize(sizeRestored, viewport()->width(), viewport()->height());
    }
};

gmdiChildWnd* childOf(QWidget* subWindow) { return dynamic_cast<gmdiChildWnd*>(windowOf(subWindow)); }

// The frame's title names the active document: once a document window is hidden or gone, the
// frame looks again after the area chose what is active next.
void refreshFrameTitleLater(QMdiArea* area)
{
    if (!area)
        return;
    QMetaObject::invokeMethod(
        area,
        [area] {
            auto* client = dynamic_cast<gmdiClient*>(windowOf(area));
            if (client && client->frame())
                client->frame()->OnUpdateFrameTitle(true);
        },
        Qt::QueuedConnection);
}

class mdiSubWindow : public QMdiSubWindow, public gwidgetLink {
public:
    mdiSubWindow() = default;
    ~mdiSubWindow() override
    {
        if (owner)
            owner->widgetGone();
        refreshFrameTitleLater(mdiArea());
    }

protected:
    void hideEvent(QHideEvent* e) override
    {
        QMdiSubWindow::hideEvent(e);
        refreshFrameTitleLater(mdiArea());
    }
    void changeEvent(QEvent* e) override
    {
        gbusyWidget busyNow(this);
        QMdiSubWindow::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange)
            if (gmdiChildWnd* child = childOf(this))
                child->stateChanged();
    }
    void closeEvent(QCloseEvent* e) override
    {
        gbusyWidget busyNow(this);
        if (!owner)
            return QMdiSubWindow::closeEvent(e);
        // The window decides; it destroys itself when it agrees.
        e->ignore();
        owner->OnClose();
    }
};

// The client area of a document window, inside the platform's frame. Its window is found
// through the frame each time, so that it never outlives it.
class mdiContent : public QWidget {
public:
    explicit mdiContent(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

protected:
    gmdiChildWnd* child() const { return childOf(parentWidget()); }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (gmdiChildWnd* c = child())
            c->OnSize(sizeTypeOf(parentWidget()), width(), height());
    }
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        gqtDeviceContext dc(painter, palette());
        QRect r = e->rect();
        grect area{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        dc.fillSystemRect(area, gsystemColour::window);
        if (gmdiChildWnd* c = child())
            c->OnPaint(dc, area);
    }
};

grect geometryOf(const QWidget* w)
{
    QRect g = w->geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void place(QWidget* w, int32_t x, int32_t y, int32_t cx, int32_t cy) { w->setGeometry(x, y, std::max(cx, 1), std::max(cy, 1)); }

std::vector<gmdiChildWnd*> childrenOf(QMdiArea* area, QMdiArea::WindowOrder order)
{
    std::vector<gmdiChildWnd*> list;
    if (area)
        for (QMdiSubWindow* s : area->subWindowList(order))
            if (gmdiChildWnd* c = childOf(s))
                list.push_back(c);
    return list;
}
}

// Document area ----------------------------------------------------------------------------

gmdiClient::gmdiClient() = default;
gmdiClient::~gmdiClient() = default;

bool gmdiClient::create(gmdiFrameWindow& frame, uint32_t style)
{
    QWidget* host = frame.clientWidget();
    if (widget || !host)
        return false;
    auto* a = new mdiArea(host);
    a->controlId = idwPaneFirst;
    a->windowStyle = (style | wsChild) & ~wsVisible;
    a->setFrameShape(QFrame::NoFrame);
    a->setHorizontalScrollBarPolicy((style & wsHScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    a->setVerticalScrollBarPolicy((style & wsVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    a->setBackground(a->palette().brush(QPalette::Dark));
    a->hide();
    owningFrame = &frame;
    ownsWidget = true;
    attachWidget(a);
    QObject::connect(a, &QMdiArea::subWindowActivated, a, [a](QMdiSubWindow* now) {
        QMdiSubWindow* before = a->lastActive;
        // Another window in front (another application, or a window of the console's own)
        // leaves the frame's document as it was: its title, its commands and the status
        // bar's panes that follow it do not blank out meanwhile.
        if (!now && before && a->currentSubWindow() == before && !before->isHidden())
            return;
        a->lastActive = now;
        if (before == now)
            return;
        if (gmdiChildWnd* c = before ? childOf(before) : nullptr)
            c->activationChanged(false);
        if (gmdiChildWnd* c = now ? childOf(now) : nullptr)
            c->activationChanged(true);
        auto* client = dynamic_cast<gmdiClient*>(windowOf(a));
        if (client && client->frame())
            client->frame()->OnUpdateFrameTitle(true);
    });
    if (OnCreate() == -1) {
        destroyWindow();
        return false;
    }
    if (widget && (style & wsVisible))
        widget->show();
    return widget != nullptr;
}

QMdiArea* gmdiClient::area() const { return static_cast<QMdiArea*>(static_cast<mdiArea*>(widget)); }

std::vector<gmdiChildWnd*> gmdiClient::children() const { return childrenOf(area(), QMdiArea::CreationOrder); }

std::vector<gmdiChildWnd*> gmdiClient::stackingOrder() const { return childrenOf(area(), QMdiArea::StackingOrder); }

gmdiChildWnd* gmdiClient::activeChild() const
{
    QMdiArea* a = area();
    // The current one rather than the active one, which is none while another window is in
    // front.
    QMdiSubWindow* s = a ? a->currentSubWindow() : nullptr;
    // A window on its way out (hidden as it closes) is no longer the active document.
    return s && !s->isHidden() ? childOf(s) : nullptr;
}

void gmdiClient::activate(gmdiChildWnd& child)
{
    if (QMdiArea* a = area(); a && child.subWindow())
        a->setActiveSubWindow(child.subWindow());
}

void gmdiClient::activateNext()
{
    if (QMdiArea* a = area())
        a->activateNextSubWindow();
}

void gmdiClient::OnSize(uint32_t, int32_t, int32_t) {}

grect gmdiClient::tilingArea() const
{
    QMdiArea* a = area();
    if (!a)
        return {};
    grect r{0, 0, a->viewport()->width(), a->viewport()->height()};
    int32_t top = r.bottom;
    for (gmdiChildWnd* c : children())
        if (c->subWindow()->isMinimized())
            top = std::min(top, geometryOf(c->subWindow()).top);
    r.bottom = std::max(r.top, top);
    return r;
}

std::vector<gmdiChildWnd*> gmdiClient::restoreForArranging()
{
    std::vector<gmdiChildWnd*> order = stackingOrder();
    std::erase_if(order, [](gmdiChildWnd* c) { return !c->subWindow()->isVisible() || c->subWindow()->isMinimized(); });
    if (order.empty())
        return order;
    for (gmdiChildWnd* c : order)
        if (c->subWindow()->isMaximized())
            c->sysCommand(scRestore);
    arrangeIcons();
    return order;
}

void gmdiClient::tile(bool horizontal)
{
    std::vector<gmdiChildWnd*> order = restoreForArranging();
    if (order.empty())
        return;
    std::reverse(order.begin(), order.end()); // the active window first
    grect r = tilingArea();
    int n = static_cast<int>(order.size());
    // Lines are rows of windows side by side (vertical tiling) or columns of windows one
    // above the other (horizontal tiling).
    int lines = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)))));
    if (n <= 3)
        lines = 1;
    int32_t across = horizontal ? r.width() : r.height(); // how the lines share the area
    int32_t along = horizontal ? r.height() : r.width();  // how one line shares its length
    int next = 0;
    for (int line = 0; line < lines; ++line) {
        // The later lines take the windows that do not divide evenly.
        int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
        int32_t lineStart = across * line / lines;
        int32_t lineEnd = across * (line + 1) / lines;
        for (int k = 0; k < inLine; ++k, ++next) {
            int32_t from = along * k / inLine;
            int32_t to = along * (k + 1) / inLine;
            QWidget* w = order[static_cast<size_t>(next)]->subWindow();
            if (horizontal)
                place(w, r.left + lineStart, r.top + from, lineEnd - lineStart, to - from);
            else
                place(w, r.left + from, r.top + lineStart, to - from, lineEnd - lineStart);
        }
    }
}

void gmdiClient::cascade()
{
    std::vector<gmdiChildWnd*> order = restoreForArranging(); // bottom first: the active one ends on top
    if (order.empty())
        return;
    grect r = tilingArea();
    QMdiSubWindow* first = order.front()->subWindow();
    int32_t step = std::max(8, first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first));
    int n = static_cast<int>(order.size());
    // Each window is as large as the last one's offset allows, but never under half the area;
    // past that the offsets start again from the top left.
    int32_t cx = std::max(r.width() - step * (n - 1), r.width() / 2);
    int32_t cy = std::max(r.height() - step * (n - 1), r.height() / 2);
    int32_t stepsThatFit = std::max(1, std::min(r.width() - cx, r.height() - cy) / step + 1);
    for (int i = 0; i < n; ++i) {
        int32_t offset = step * (i % stepsThatFit);
        QMdiSubWindow* w = order[static_cast<size_t>(i)]->subWindow();
        place(w, r.left + offset, r.top + offset, cx, cy);
        w->raise();
    }
    if (QMdiArea* a = area())
        a->setActiveSubWindow(order.back()->subWindow());
}

void gmdiClient::arrangeIcons()
{
    QMdiArea* a = area();
    if (!a)
        return;
    int32_t width = a->viewport()->width();
    int32_t x = 0;
    int32_t bottom = a->viewport()->height();
    int32_t rowHeight = 0;
    for (gmdiChildWnd* c : children()) {
        QMdiSubWindow* w = c->subWindow();
        if (!w->isMinimized() || !w->isVisible())
            continue;
        QSize s = w->size();
        if (x > 0 && x + s.width() > width) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - s.height());
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
    }
}

// Document windows ---------------------------------------------------------------------------

gmdiChildWnd::gmdiChildWnd() = default;
gmdiChildWnd::~gmdiChildWnd() = default;

bool gmdiChildWnd::create(gmdiFrameWindow& frame, const gstr& title, uint32_t style, const grect& place)
{
    gmdiClient* client = frame.mdiClient();
    if (widget || !client || !client->area())
        return false;
    owningFrame = &frame;
    gcreateParams params{"", title, style | wsChild, place};
    if (!PreCreateWindow(params))
        return false;
    style = params.style;
    auto* sub = new mdiSubWindow();
    // No icon of the toolkit's own in the window's corner. One icon for every window: the
    // toolkit caches what it draws of an icon, and an icon per window filled that cache with
    // an entry for each screen ever opened.
    static const QIcon blank = [] {
        QPixmap none(16, 16);
        none.fill(Qt::transparent);
        return QIcon(none);
    }();
    sub->setWindowIcon(blank);
    sub->windowStyle = style & ~(wsVisible | wsMaximize | wsMinimize);
    sub->setWindowTitle(toQString(params.text));
    content = new mdiContent(sub);
    sub->setWidget(content);
    ownsWidget = true;
    attachWidget(sub);
    client->area()->addSubWindow(sub);
    if (!params.place.isEmpty())
        sub->setGeometry(params.place.left, params.place.top, params.place.width(), params.place.height());
    QObject::connect(sub, &QWidget::windowTitleChanged, sub, [sub] {
        gmdiChildWnd* c = childOf(sub);
        if (c && c->mdiFrame())
            c->mdiFrame()->OnUpdateFrameTitle(true);
    });
    if (OnCreate() == -1) {
        destroyWindow();
        return false;
    }
    if (!widget)
        return false;
    if (style & wsVisible) {
        applying = true;
        if (style & wsMaximize)
            sub->showMaximized();
        else if (style & wsMinimize)
            sub->showMinimized();
        else
            sub->show();
        applying = false;
        client->area()->setActiveSubWindow(sub);
    }
    return widget != nullptr;
}

QWidget* gmdiChildWnd::clientWidget() const { return widget ? content : nullptr; }

QMdiSubWindow* gmdiChildWnd::subWindow() const { return static_cast<mdiSubWindow*>(widget); }

int32_t gmdiChildWnd::titleWidth() const
{
    QMdiSubWindow* sub = subWindow();
    if (!sub)
        return 0;
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    const int bar = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    const QFont font = QApplication::font("QMdiSubWindowTitleBar");
    // The icon's place and the three buttons are each about as wide as the bar is high.
    return QFontMetrics(font).horizontalAdvance(sub->windowTitle()) + 4 * bar + bar / 2;
}

void gmdiChildWnd::MDIActivate()
{
    if (owningFrame)
        owningFrame->MDIActivate(*this);
}

void gmdiChildWnd::sysCommand(uint32_t command) { OnSysCommand(command); }

void gmdiChildWnd::OnSysCommand(uint32_t command)
{
    QMdiSubWindow* sub = subWindow();
    if (!sub)
        return;
    bool was = applying;
    applying = true;
    switch (command & 0xFFF0) {
    case scMaximize: sub->showMaximized(); break;
    case scMinimize: sub->showMinimized(); break;
    case scRestore: sub->showNormal(); break;
    case scClose:
        applying = was;
        OnClose();
        return;
    default: break;
    }
    applying = was;
}

void gmdiChildWnd::stateChanged()
{
    QMdiSubWindow* sub = subWindow();
    if (!sub)
        return;
    // The platform tells one change in several steps: the window hears each change once, and
    // one the user's buttons made as the command it was.
    uint32_t now = sizeTypeOf(sub);
    if (now == lastState)
        return;
    lastState = now;
    if (!applying)
        OnSysCommand(now == sizeMaximized ? scMaximize : now == sizeMinimized ? scMinimize : scRestore);
    if (content)
        OnSize(sizeTypeOf(sub), content->width(), content->height());
    if (owningFrame)
        owningFrame->OnUpdateFrameTitle(true);
}

void gmdiChildWnd::activationChanged(bool active) { OnMDIActivate(active); }

// Frames ---------------------------------------------------------------------------------------

gmdiFrameWindow::gmdiFrameWindow()
{
    auto whileActive = [this](gcommandUi& ui) { ui.enable(MDIGetActive() != nullptr); };
    onCommand(idWindowCascade, [this] { MDICascade(); });
    onCommand(idWindowTileHorz, [this] { MDITile(true); });
    onCommand(idWindowTileVert, [this] { MDITile(false); });
    onCommand(idWindowArrange, [this] { MDIIconArrange(); });
    onCommand(idFileClose, [this] {
        if (gmdiChildWnd* c = MDIGetActive())
            c->sysCommand(scClose);
    });
    for (uint32_t id : {idWindowCascade, idWindowTileHorz, idWindowTileVert, idWindowArrange, idFileClose})
        onUpdate(id, whileActive);
    // Posted: the menu that chose it ends before the frame asks its questions and goes.
    onCommand(idAppExit, [this] { postMessage(msgClose); });
}

gmdiFrameWindow::~gmdiFrameWindow() = default;

bool gmdiFrameWindow::PreCreateWindow(gcreateParams& params)
{
    if (ownTitle.isEmpty())
        ownTitle = params.text;
    return true;
}

int gmdiFrameWindow::OnCreate() { return CreateClient() ? 0 : -1; }

void gmdiFrameWindow::OnDestroy() { client = nullptr; }

bool gmdiFrameWindow::CreateClient() { return createClientWindow(ownClient); }

bool gmdiFrameWindow::createClientWindow(gmdiClient& area)
{
    // The frame's scroll bars belong to its document area.
    uint32_t scroll = style() & (wsHScroll | wsVScroll);
    if (!area.create(*this, wsChild | wsVisible | wsClipChildren | wsClipSiblings | scroll))
        return false;
    client = &area;
    return true;
}

bool gmdiFrameWindow::OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui)
{
    if (gmdiChildWnd* active = MDIGetActive(); active && active->OnCmdMsg(id, code, ui))
        return true;
    return gframeWindow::OnCmdMsg(id, code, ui);
}

gmdiChildWnd* gmdiFrameWindow::MDIGetActive(bool* maximized) const
{
    gmdiChildWnd* active = client ? client->activeChild() : nullptr;
    if (maximized)
        *maximized = active && active->subWindow()->isMaximized();
    return active;
}

void gmdiFrameWindow::MDIActivate(gmdiChildWnd& child)
{
    if (client)
        client->activate(child);
}

void gmdiFrameWindow::MDITile(bool horizontal)
{
    if (client)
        client->tile(horizontal);
}

void gmdiFrameWindow::MDICascade()
{
    if (client)
        client->cascade();
}

void gmdiFrameWindow::MDIIconArrange()
{
    if (client)
        client->arrangeIcons();
}

void gmdiFrameWindow::MDINext()
{
    if (client)
        client->activateNext();
}

void gmdiFrameWindow::OnUpdateFrameTitle(bool addDocumentTitle)
{
    if (!(style() & fwsAddToTitle))
        return;
    gstr text = ownTitle;
    bool maximized = false;
    gmdiChildWnd* active = MDIGetActive(&maximized);
    if (addDocumentTitle && active && !maximized) {
        text.append(" - ");
        text.append(active->documentTitle());
    }
    setWindowTextIfChanged(text);
}

void gmdiFrameWindow::setWindowTextIfChanged(const gstr& text)
{
    if (!(windowText() == text))
        setWindowText(text);
}
