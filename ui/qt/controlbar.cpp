/*
 * Lays out bars around a frame's documents, keeps the lists of docked bars, and supplies the mouse
 * capture, coordinate and drag outline helpers that docking uses. In a layout, repositionBars
 * passes one gsizeParentLayout from child to child; each visible aligned bar cuts its strip off
 * the remaining rectangle and defers its move, and the batch is carried out at the end. A query
 * pass runs the same sums without a batch and moves nothing. Delayed showing and layouts wait in
 * flags until the next layout or idle run. The capture is one state shared by all windows.
 */
#include "ui/qt/controlbar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"

// Deferred positions -------------------------------------------------------------------

void gdeferredPositions::defer(gwindow& window, const grect& place, uint32_t flags)
{
    // The handle is kept rather than the address, so end() can skip a window that is destroyed in
    // the meantime.
    pending.push_back({window.handle(), place, flags});
}

void gdeferredPositions::end()
{
    std::vector<move> todo;
    // Taken out first: a move can start another layout, and positions deferred then must not
    // disturb this loop.
    todo.swap(pending);
    for (const move& m : todo) {
        gwindow* w = windowFromHandle(m.window);
        QWidget* q = w ? w->qwidget() : nullptr;
        if (!q)
            continue;
        QRect now = q->geometry();
        int x = (m.flags & swpNoMove) ? now.x() : m.place.left;
        int y = (m.flags & swpNoMove) ? now.y() : m.place.top;
        int cx = (m.flags & swpNoSize) ? now.width() : std::max(0, m.place.width());
        int cy = (m.flags & swpNoSize) ? now.height() : std::max(0, m.place.height());
        if (QRect(x, y, cx, cy) != now) {
            auto* bar = dynamic_cast<gcontrolBar*>(w);
            // OnSize reads this during setGeometry and, for a quiet move, leaves the bar's last
            // drawing valid.
            if (bar)
                bar->movingQuietly = (m.flags & swpNoRedraw) != 0;
            q->setGeometry(x, y, cx, cy);
            if (bar)
                bar->movingQuietly = false;
        }
        // Done after the geometry, so that the window appears at its new place.
        if (m.flags & swpShowWindow)
            q->show();
        else if (m.flags & swpHideWindow)
            q->hide();
    }
}

// Control bars --------------------------------------------------------------------------

gcontrolBar::gcontrolBar() = default;

// OnDestroy clears dockedIn, so a dock bar that was told there is not told again here.
gcontrolBar::~gcontrolBar()
{
    if (dockedIn)
        dockedIn->barDestroyed(this);
}

const char* gcontrolBar::windowClass()
{
    static const char name[] = "MORVIK_ControlBar";
    if (!findWindowClass(name)) {
        gwindowClassInfo info;
        info.name = name;
        info.hasBackground = true;
        info.background = gsystemColour::buttonFace;
        info.arrowCursor = true;
        info.style = csDblClks; // a double-click floats or docks the bar
        registerWindowClass(info);
    }
    return name;
}

bool gcontrolBar::createBar(gwindow* parent, const gstr& title, uint32_t style, const grect& place, uint32_t id)
{
    // The low 16 bits of the style are the bar style. They are set before create, so handlers that
    // run during creation already see them.
    barStyleBits = style & 0xffff;
    if (!create(windowClass(), title, (style & ~wsPopup) | wsChild, place, parent, id))
        return false;
    setWindowText(title);
    return true;
}

void gcontrolBar::setBarStyle(uint32_t style)
{
    if (style == barStyleBits)
        return;
    barStyleBits = style;
    // Only marks the drawing; the new one is made at the next paint.
    drawingStale = true;
}

bool gcontrolBar::isFloating() const { return dockedIn && dockedIn->isFloatingKind(); }

// Tests the bar's own hidden flag, so a bar inside a hidden parent still counts as shown.
bool gcontrolBar::windowShown() const { return widget && !widget->isHidden(); }

// A waiting show or hide outweighs the window's present state.
bool gcontrolBar::isBarVisible() const
{
    if (delayState == delayed::hide)
        return false;
    return delayState == delayed::show || windowShown();
}

// Takes effect when RecalcDelayShow runs in the next layout that has a batch.
void gcontrolBar::delayShow(bool show) { delayState = show ? delayed::show : delayed::hide; }

// The nearest frame upwards, which for a floating bar is its floating frame rather than the main
// window.
gframeWindow* gcontrolBar::parentFrame() const
{
    for (gwindow* w = parent(); w; w = w->parent())
        if (auto* f = dynamic_cast<gframeWindow*>(w))
            return f;
    return nullptr;
}

void gcontrolBar::setParentWindow(gwindow& p)
{
    QWidget* host = p.clientWidget();
    if (!widget || !host || widget->parentWidget() == host)
        return;
    // Qt hides a widget when its parent changes, so a bar that was shown has to be shown again.
    bool shown = !widget->isHidden();
    widget->setParent(host);
    if (shown)
        widget->show();
}

void gcontrolBar::redrawBar()
{
    drawingStale = true;
    invalidate();
}

// 32767 stands for as long as possible and is cut to the space at hand by takeSide. The thickness
// of a plain bar is 0.
gsize gcontrolBar::CalcFixedLayout(bool stretch, bool horz)
{
    if (!stretch)
        return {};
    return horz ? gsize{32767, 0} : gsize{0, 32767};
}

gsize gcontrolBar::CalcDynamicLayout(int32_t, uint32_t mode)
{
    return CalcFixedLayout((mode & lmStretch) != 0, (mode & lmHorz) != 0);
}

// Takes 2 pixels off each side that has a border: {0, 0, 100, 20} with top and bottom borders
// becomes {0, 2, 100, 18}.
void gcontrolBar::CalcInsideRect(grect& rect, bool) const
{
    if (barStyleBits & cbrsBorderLeft)
        rect.left += 2;
    if (barStyleBits & cbrsBorderTop)
        rect.top += 2;
    if (barStyleBits & cbrsBorderRight)
        rect.right -= 2;
    if (barStyleBits & cbrsBorderBottom)
        rect.bottom -= 2;
}

void gcontrolBar::DoPaint(gdeviceContext&)
{
    // The face-coloured background is all a plain bar shows, borders included.
}

// Returns the bar's style bits with wsVisible as it will be once a waiting show or hide is done.
// Without a batch, as in a query, the request stays waiting, so the real pass that follows can
// still carry it out.
uint32_t gcontrolBar::RecalcDelayShow(gsizeParentLayout* layout)
{
    bool shown = windowShown();
    uint32_t result = (shown ? wsVisible : 0) | (barStyleBits & 0xff00);
    bool change = (delayState == delayed::hide && shown) || (delayState == delayed::show && !shown);
    // A request for the state the bar already has is dropped.
    if (!change) {
        delayState = delayed::none;
        return result;
    }
    result ^= wsVisible;
    if (layout && layout->batch) {
        uint32_t how = delayState == delayed::hide ? swpHideWindow : swpShowWindow;
        delayState = delayed::none;
        layout->batch->defer(*this, {}, 0x1f | how);
    }
    return result;
}

// Cuts the bar's strip off layout.rect and returns it. From {0, 0, 800, 600}, a top bar of {32767,
// 30} gets {0, 0, 800, 30} and leaves {0, 30, 800, 600}; a bottom bar would get {0, 570, 800,
// 600}. sizeTotal adds up the thicknesses and keeps the greatest length, for each orientation
// along its own axis.
grect gcontrolBar::takeSide(gsizeParentLayout& layout, uint32_t style, gsize size)
{
    grect place = layout.rect;
    if (style & cbrsOrientHorz) {
        size.cx = std::min(size.cx, layout.rect.width());
        layout.sizeTotal.cy += size.cy;
        layout.sizeTotal.cx = std::max(layout.sizeTotal.cx, size.cx);
        place.right = place.left + size.cx;
        if (style & cbrsAlignTop) {
            place.bottom = place.top + size.cy;
            layout.rect.top += size.cy;
        } else {
            place.top = place.bottom - size.cy;
            layout.rect.bottom -= size.cy;
        }
    } else {
        size.cy = std::min(size.cy, layout.rect.height());
        layout.sizeTotal.cx += size.cx;
        layout.sizeTotal.cy = std::max(layout.sizeTotal.cy, size.cy);
        place.bottom = place.top + size.cy;
        if (style & cbrsAlignLeft) {
            place.right = place.left + size.cx;
            layout.rect.left += size.cx;
        } else {
            place.left = place.right - size.cx;
            layout.rect.right -= size.cx;
        }
    }
    return place;
}

int64_t gcontrolBar::OnSizeParent(gsizeParentLayout& layout)
{
    // Comes first, because a bar about to be shown must take its space in this same pass, and one
    // about to be hidden must give it up.
    uint32_t style = RecalcDelayShow(&layout);
    if (!(style & wsVisible) || !(style & cbrsAlignAny))
        return 0;
    bool horz = (style & cbrsOrientHorz) != 0;
    uint32_t mode = (horz ? lmHorzDock | lmHorz : lmVertDock) | (layout.stretch ? lmStretch : 0);
    // The space is taken even without a batch, so that a query gives the same totals as the real
    // layout.
    grect place = takeSide(layout, style, CalcDynamicLayout(-1, mode));
    if (layout.batch)
        layout.batch->defer(*this, place, swpNoZOrder | swpNoActivate);
    return 0;
}

void gcontrolBar::OnPaint(gdeviceContext& dc, const grect& area)
{
    grect client = clientRect();
    if (client.isEmpty())
        return;
    // Sized quietly: the last drawing stays until the bar is redrawn.
    if (drawingStale || drawing.isNull()) {
        gimageContext image(client.width(), client.height(), dc.systemColour(gsystemColour::buttonFace));
        DoPaint(image.dc());
        drawing = image.image();
        drawingStale = false;
    }
    int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
    // Cut to the picture, which can be smaller than the bar after a quiet sizing.
    const QRect wanted = QRect(left, top, area.right - left, area.bottom - top) & drawing.rect();
    if (wanted.isEmpty())
        return;
    if (auto* qt = dynamic_cast<gqtDeviceContext*>(&dc)) {
        QPainter& p = qt->painter();
        const QPainter::CompositionMode mode = p.compositionMode();
        // Source mode replaces the pixels instead of blending them by alpha; the painter gets its
        // old mode back afterwards.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(wanted.topLeft(), drawing, wanted);
        p.setCompositionMode(mode);
        return;
    }
    // Another kind of context takes the picture as a bitmap.
    gbitmapObject picture;
    picture.width = wanted.width();
    picture.height = wanted.height();
    picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    for (int y = wanted.top(); y <= wanted.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        for (int x = wanted.left(); x <= wanted.right(); ++x)
            picture.pixels.push_back(rgbColour(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
    }
    dc.bitBlt(wanted.left(), wanted.top(), picture.width, picture.height, picture, 0, 0, grasterOp::copy);
}

void gcontrolBar::OnSize(uint32_t, int32_t, int32_t)
{
    if (!movingQuietly)
        drawingStale = true;
}

void gcontrolBar::OnDestroy()
{
    if (dockedIn)
        dockedIn->barDestroyed(this);
    dockedIn = nullptr;
}

// Dock bars -------------------------------------------------------------------------------

gdockBar::gdockBar(bool floating) : floatingKind(floating) {}

gdockBar::~gdockBar()
{
    // A bar that still points here would otherwise call a destroyed dock bar from its own
    // destructor. Bars that have since docked elsewhere are left alone.
    for (gdockEntry& e : list)
        if (e.bar && e.bar->dockBar() == this)
            e.bar->setDockBar(nullptr);
}

gcontrolBar* gdockBar::dockedBar(int index) const
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<size_t>(index)].bar;
}

// A null bar gives -1, although row ends and placeholders hold null too. The index in excluded is
// skipped, so a second entry of the same bar can be found.
int gdockBar::findBar(const gcontrolBar* bar, int excluded) const
{
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (i != excluded && list[static_cast<size_t>(i)].bar == bar && bar)
            return i;
    return -1;
}

int gdockBar::findPlaceholder(uint32_t id, int excluded) const
{
    // Only the low 16 bits count, so 0x1E801 finds the placeholder 0xE801. An id of 0 finds
    // nothing.
    id &= 0xffff;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (i != excluded && !list[static_cast<size_t>(i)].bar && id != 0 && list[static_cast<size_t>(i)].placeholder == id)
            return i;
    return -1;
}

int gdockBar::dockedCount() const
{
    return static_cast<int>(std::count_if(list.begin(), list.end(), [](const gdockEntry& e) { return e.bar != nullptr; }));
}

int gdockBar::dockedVisibleCount() const
{
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const gdockEntry& e) { return e.bar && e.bar->isBarVisible(); }));
}

void gdockBar::barDestroyed(gcontrolBar* bar)
{
    int i = findBar(bar);
    if (i < 0)
        return;
    list.erase(list.begin() + i);
    // A row left empty goes with it.
    if (i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)].isRowEnd() &&
        list[static_cast<size_t>(i - 1)].isRowEnd())
        list.erase(list.begin() + i);
}

// Frames --------------------------------------------------------------------------------

gframeWindow::gframeWindow() : idleTask(gqtLayer::addIdleTask([this] { runIdleLayout(); })) {}

// The idle task calls into this frame and must not outlive it.
gframeWindow::~gframeWindow() { gqtLayer::removeIdleTask(idleTask); }

// With query, just the sums are made, for leftOver and total. The menu bar takes the top strip
// before the bars, but does not count in total, which only takeSide adds to.
void gframeWindow::repositionBars(bool query, grect* leftOver, const grect* client, bool stretch, gsize* total)
{
    QWidget* host = clientWidget();
    if (!host)
        return;
    gdeferredPositions batch;
    gsizeParentLayout layout;
    layout.batch = query ? nullptr : &batch;
    layout.rect = client ? *client : clientRect();
    layout.stretch = stretch;
    if (menus) {
        grect top = layout.rect;
        top.bottom = std::min(top.bottom, top.top + menus->heightFor(top.width()));
        layout.rect.top = top.bottom;
        if (!query)
            menus->place(top);
    }
    gwindow* pane = nullptr;
    // Children in the order they were made: the sides taken first span the most.
    const QObjectList children = host->children();
    for (QObject* o : children) {
        auto* child = qobject_cast<QWidget*>(o);
        // Children that are windows of their own take no part in the layout.
        gwindow* w = child && !child->isWindow() ? windowOf(child) : nullptr;
        if (!w)
            continue;
        if (auto* bar = dynamic_cast<gcontrolBar*>(w))
            bar->OnSizeParent(layout);
        else if (w->id() == idwPaneFirst)
            pane = w;
    }
    if (leftOver)
        *leftOver = layout.rect;
    if (total)
        *total = layout.sizeTotal;
    if (query)
        return;
    // The pane gets what the bars left, so it can be placed only after the loop, wherever it
    // stands among the children.
    if (pane) {
        grect place = layout.rect;
        pane->CalcWindowRect(place);
        batch.defer(*pane, place, swpNoZOrder | swpNoActivate);
    }
    batch.end();
}

void gframeWindow::setMenu(const gmenuTemplate& menu)
{
    // The old menu bar goes before the new one is made; the space is shared out anew at the next
    // idle time.
    menus.reset();
    if (!widget)
        return;
    menus = std::make_unique<gmenuBar>(*this, menu);
    delayRecalcLayout();
}

void gframeWindow::RecalcLayout(bool)
{
    // Cleared first, so that a layout asked for during this one is still carried out later.
    pendingIdle &= ~(idleLayout | idleNotify);
    repositionBars(false);
}

// Requests made before the next idle run merge into one layout.
void gframeWindow::delayRecalcLayout(bool notify) { pendingIdle |= idleLayout | (notify ? idleNotify : 0); }

void gframeWindow::runIdleLayout()
{
    if (widget && (pendingIdle & idleLayout))
        RecalcLayout((pendingIdle & idleNotify) != 0);
}

gcontrolBar* gframeWindow::controlBar(uint32_t controlId) const
{
    QWidget* host = clientWidget();
    if (!host)
        return nullptr;
    // A docked bar sits inside its dock bar, so the search goes below the frame's own children;
    // it stops at other frames (the MDI children), whose bars are theirs.
    std::vector<QWidget*> pending{host};
    while (!pending.empty()) {
        QWidget* parent = pending.back();
        pending.pop_back();
        for (QObject* o : parent->children()) {
            auto* child = qobject_cast<QWidget*>(o);
            if (!child)
                continue;
            gwindow* w = windowOf(child);
            auto* bar = dynamic_cast<gcontrolBar*>(w);
            if (bar && bar->id() == controlId)
                return bar;
            // w is null for a plain toolkit widget, which is therefore searched as well.
            if (!dynamic_cast<gframeWindow*>(w))
                pending.push_back(child);
        }
    }
    return nullptr;
}

void gframeWindow::OnSize(uint32_t type, int32_t, int32_t)
{
    if (type != sizeMinimized)
        RecalcLayout();
}

// Capture and cursors -------------------------------------------------------------------

namespace {
// Becomes null by itself when the widget is destroyed; captureWindow recognises a lost holder by
// that.
QPointer<QWidget> captured;
bool grabbed = false; // through the platform's grab, which another window may take away
std::function<void()> onLost;

void captureLost()
{
    // The handler may start anything, a new capture included: it runs once, after the
    // capture is gone.
    std::function<void()> lost = std::move(onLost);
    // A moved-from function is not certain to be empty, so it is emptied explicitly.
    onLost = nullptr;
    if (lost)
        lost();
}
}

void setCapture(gwindow& window, std::function<void()> lost)
{
    if (captured && captured != window.qwidget()) {
        // Taken out before releaseCapture, which would drop it. The former holder hears of the
        // loss only once its capture is gone.
        std::function<void()> previous = std::move(onLost);
        onLost = nullptr;
        releaseCapture();
        if (previous)
            previous();
    }
    // Also drops the handler, uncalled, when the same window captures again, and any capture that
    // the previous handler started.
    releaseCapture();
    QWidget* w = window.qwidget();
    if (!w)
        return;
    onLost = std::move(lost);
    captured = w;
    // The headless platform of the tests has no grabs; the capture is then ours alone.
    grabbed = w->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen");
    if (grabbed) {
        w->grabMouse();
        w->grabKeyboard();
    }
}

// Giving the capture up of one's own accord does not call the lost handler.
void releaseCapture()
{
    onLost = nullptr;
    QWidget* w = captured;
    captured = nullptr;
    if (w && grabbed) {
        // The grabs are released only while the widget still holds them, so another widget's grab
        // is left in place.
        if (QWidget::mouseGrabber() == w)
            w->releaseMouse();
        if (QWidget::keyboardGrabber() == w)
            w->releaseKeyboard();
    }
    grabbed = false;
}

// This is where a loss is noticed, so the call can run the lost handler. The result is read after
// that, and a capture started by the handler is the one returned.
gwindow* captureWindow()
{
    if (captured && grabbed && QWidget::mouseGrabber() != captured) {
        captured = nullptr; // lost to another window
        grabbed = false;
        captureLost();
    } else if (!captured && onLost) {
        captureLost(); // the holder's window is gone
    }
    return captured ? windowOf(captured) : nullptr;
}

// Screen coordinates ----------------------------------------------------------------------

gpoint clientToScreen(const gwindow& window, gpoint at)
{
    QWidget* w = window.qwidget();
    if (!w)
        return at;
    QPoint p = w->mapToGlobal(QPoint(at.x, at.y));
    return {p.x(), p.y()};
}

gpoint screenToClient(const gwindow& window, gpoint at)
{
    QWidget* w = window.qwidget();
    if (!w)
        return at;
    QPoint p = w->mapFromGlobal(QPoint(at.x, at.y));
    return {p.x(), p.y()};
}

// Moves the rectangle by the client origin and keeps its size: with the origin at (100, 50), {10,
// 10, 30, 20} becomes {110, 60, 130, 70}.
grect clientToScreen(const gwindow& window, const grect& r)
{
    gpoint o = clientToScreen(window, gpoint{0, 0});
    return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

grect screenToClient(const gwindow& window, const grect& r)
{
    gpoint o = clientToScreen(window, gpoint{0, 0});
    return {r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y};
}

grect screenRectOf(const gwindow& window) { return clientToScreen(window, window.clientRect()); }

// False for points in a gap between screens of different sizes, too.
bool onAnyScreen(gpoint at) { return QGuiApplication::screenAt(QPoint(at.x, at.y)) != nullptr; }

void makeSelfFramedToolWindow(gwindow& window)
{
    QWidget* w = window.qwidget();
    if (!w || !w->isWindow())
        return;
    // Changing the flags of a Qt window hides it, so one that was visible is shown again; a hidden
    // one stays hidden.
    bool shown = w->isVisible();
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    if (shown)
        w->show();
}

namespace {
enum cursorShape { arrowShape, splitColumnsShape, splitRowsShape };
}

gcursor arrowCursor() { return {arrowShape}; }

gcursor loadCursorResource(int id)
{
    switch (id) {
    case 30980: // over strips dragged left and right
        return {splitColumnsShape};
    case 30981: // over strips dragged up and down
        return {splitRowsShape};
    default: return {};
    }
}

void setWindowCursor(gwindow& window, gcursor cursor)
{
    QWidget* w = window.qwidget();
    if (!w)
        return;
    switch (cursor.shape) {
    case splitColumnsShape: w->setCursor(Qt::SplitHCursor); break;
    case splitRowsShape: w->setCursor(Qt::SplitVCursor); break;
    default: w->setCursor(Qt::ArrowCursor); break;
    }
}

// Drag outlines -------------------------------------------------------------------------

namespace {
class outlineWidget : public QWidget {
public:
    explicit outlineWidget(QWidget* parent) : QWidget(parent)
    {
        // Mouse events pass through the overlay to the window beneath, so the drag goes on
        // undisturbed.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    grect rect;
    gsize border;
    bool dense = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QBrush halftone(dense ? Qt::white : Qt::black, dense ? Qt::SolidPattern : Qt::Dense4Pattern);
        int l = rect.left, t = rect.top, w = rect.width(), h = rect.height();
        // Limits the strips to the rectangle, so a small one is filled rather than overdrawn.
        int bx = std::min(border.cx, w), by = std::min(border.cy, h);
        p.fillRect(l, t, w, by, halftone);
        p.fillRect(l, t + h - by, w, by, halftone);
        p.fillRect(l, t, bx, h, halftone);
        p.fillRect(l + w - bx, t, bx, h, halftone);
    }
};
}

gdragOutline::~gdragOutline() { erase(); }

void gdragOutline::draw(gwindow& over, const grect& rect, gsize borderSize)
{
    QWidget* host = over.qwidget();
    if (!host)
        return;
    auto* o = dynamic_cast<outlineWidget*>(overlay.data());
    // An overlay for another window or for the screen cannot be reused and is replaced.
    if (!o || o->parentWidget() != host) {
        erase();
        o = new outlineWidget(host);
        overlay = o;
    }
    o->rect = rect;
    o->border = borderSize;
    // The overlay covers the whole host, so rect can stay in the host's own coordinates.
    o->setGeometry(0, 0, host->width(), host->height());
    o->raise();
    o->show();
    o->update();
}

void gdragOutline::drawOnScreen(const grect& rect, gsize borderSize, bool dense)
{
    auto* o = dynamic_cast<outlineWidget*>(overlay.data());
    if (!o || o->parentWidget()) {
        erase();
        o = new outlineWidget(nullptr);
        o->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        o->setAttribute(Qt::WA_TranslucentBackground);
        o->setAttribute(Qt::WA_ShowWithoutActivating);
        overlay = o;
    }
    // This overlay is just as large as the outline, so the rectangle starts at its own corner:
    // {200, 100, 500, 300} is kept as {0, 0, 300, 200}.
    o->rect = {0, 0, rect.width(), rect.height()};
    o->border = borderSize;
    o->dense = dense;
    o->setGeometry(rect.left, rect.top, std::max(1, rect.width()), std::max(1, rect.height()));
    o->show();
    o->update();
}

void gdragOutline::erase()
{
    // With nothing drawn the pointer is null, and deleting that does nothing.
    delete overlay.data();
    overlay = nullptr;
}
