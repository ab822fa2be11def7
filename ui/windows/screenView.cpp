/*
 * Shows one document's screen in a scrollable window that paints from an image held in memory, not
 * from the indicators themselves. Taking a screen sizes that image, settles the scroll position,
 * attaches the view and draws everything once; later changes arrive as messages, wait in the
 * surface, are drawn into the image and then marked for painting. The scroll position ties the
 * coordinates together: an image pixel is a client pixel plus scroll, and the attached screen
 * keeps a copy of it. Clipboard and printer get a separate full rendering that includes the
 * control buttons. Commands go to the document first, then to the view's own handlers.
 */
#include "ui/windows/screenView.h"

#include <algorithm>
#include <cstdlib>

#include "base/gsettings.h"
#include "ui/qt/clipboard.h"
#include "ui/qt/mdi.h"
#include "ui/qt/painter.h"
#include "ui/qt/printer.h"
#include "ui/qt/qtlayer.h"
#include "screens/gdrawContext.h"
#include "definition/gstationBounds.h"
#include "screens/gscreen.h"
#include "screens/gwindowDefinition.h"
#include "ui/controls/screenControlButton.h"
#include "ui/windows/childFrame.h"
#include "ui/windows/mainFrame.h"
#include "ui/windows/pageLayout.h"
#include "ui/windows/screenContextMenu.h"
#include "ui/windows/screenDoc.h"

const char CScreenView::className[] = "MORVIK_ScreenView";

namespace {
constexpr uint32_t vkF10 = vkF1 + 9;

}

void CScreenView::registerClass()
{
    // The view paints all of itself: the screen, and the face beyond it.
    registerWindowClass({className, csHRedraw | csVRedraw, false, gsystemColour::window, true});
}

CScreenView::CScreenView(CScreenDoc& document) : doc(document)
{
    // The surface decides when an area is drawn and the view how; the callback holds this, so it
    // must not outlive the view.
    surface.drawAreaWith([this](const grect& area) { drawArea(area); });
    bindCommands();
}

CScreenView::~CScreenView()
{
    // The menu and the buttons go here, while the view's other members still exist.
    lastMenu.reset();
    buttons.clear();
}

gscreen* CScreenView::screen() const { return doc.screen(); }

// ---- the screen taken or replaced ----

void CScreenView::takeScreen()
{
    // Without a screen the former image, size and scroll position stay as they are.
    gscreen* s = screen();
    if (!s)
        return;
    // The picture of a screen that a linked computer sent beyond this console's bounds is cut
    // to them: the window shows the screen's first part.
    shownScreenSize(s->bounds, total.cx, total.cy);
    // With the corner at 0,0 the screen's first corner is the image's first pixel. Areas still
    // queued for the former screen are dropped with the old image.
    surface.reset(total.cx, total.cy, {0, 0});
    // Needs the new total and comes before the attach: a position left from a larger screen is cut
    // to the new size, and attachWindow then gets the final one.
    updateScrollBars();
    // Attached before it is drawn: a change that comes meanwhile is posted to the window and
    // drawn again, never lost between the drawing and the attach.
    s->attachWindow(this, scroll.x, scroll.y);
    drawArea({0, 0, total.cx, total.cy});
}

void CScreenView::OnInitialUpdate()
{
    // The screen comes first because the resize uses the total it sets.
    takeScreen();
    CChildFrame* frame = doc.frame();
    if (frame && !frame->isMaximized())
        resizeParentToFit();
}

// For a screen that replaces another: unlike the first time, the frame is fitted only when the
// ResizeWindow setting is not 0.
void CScreenView::OnUpdate()
{
    takeScreen();
    CChildFrame* frame = doc.frame();
    if (frame && !frame->isMaximized() && readSetting(setting(gsettingPlace::profile, "ResizeWindow")) != 0)
        resizeParentToFit();
    // The new picture must be painted even when neither the size nor the scroll position changed.
    invalidate();
}

void CScreenView::resizeParentToFit()
{
    CChildFrame* frame = doc.frame();
    if (!frame || !frame->exists() || !widget)
        return;
    // The sizes measured below must be those of the restored frame.
    if (frame->isMinimized() || frame->isMaximized())
        frame->sysCommand(scRestore);
    // What the frame adds around the view stays as it is.
    frame->RecalcLayout();
    // The frame grows or shrinks by the difference between the screen and the view, its top left
    // corner staying put: with a screen 800 wide, a view 600 wide and the frame's right edge at
    // 700, the edge moves to 900.
    const grect outer = frame->windowRect();
    const grect inner = windowRect();
    frame->moveWindow({outer.left, outer.top, outer.right + total.cx - inner.width(), outer.bottom + total.cy - inner.height()});
    frame->RecalcLayout();
}

// ---- scrolling ----

void CScreenView::updateScrollBars()
{
    if (!widget)
        return;
    // What the client area would be without bars decides which bars it needs: a window that
    // fits the screen exactly shows none.
    const grect client = clientRect();
    int32_t width = client.width() + (hasScrollBar(sbVert) ? scrollBarSize(sbVert) : 0);
    int32_t height = client.height() + (hasScrollBar(sbHorz) ? scrollBarSize(sbHorz) : 0);
    bool across = total.cx > width, down = total.cy > height;
    if (across)
        height -= scrollBarSize(sbHorz);
    if (down)
        width -= scrollBarSize(sbVert);
    // The vertical bar takes width, which can make the horizontal one necessary too. A screen of
    // 800 x 600 in a bare area of 810 x 590 with bars of 16 needs only the vertical bar at first;
    // that leaves 794 across, less than 800, so the horizontal bar is added and the height falls
    // to 574.
    if (!across && total.cx > width) {
        across = true;
        height -= scrollBarSize(sbHorz);
    }
    // The range counts pixels from 0 to the size less one and the page is the visible part: 800
    // pixels seen through 600 give a range of 0 to 799 and a page of 600.
    setScrollInfo(sbHorz, {0, total.cx - 1, static_cast<uint32_t>(std::max(width, 0)), scroll.x});
    setScrollInfo(sbVert, {0, total.cy - 1, static_cast<uint32_t>(std::max(height, 0)), scroll.y});
    scrollTo({scrollPos(sbHorz), scrollPos(sbVert)});
}

// Scroll commands and size changes both end here, so callers may pass positions out of range. A
// screen smaller than the client area stays at 0.
void CScreenView::scrollTo(gpoint position)
{
    position.x = std::clamp(position.x, 0, std::max(0, total.cx - clientRect().width()));
    position.y = std::clamp(position.y, 0, std::max(0, total.cy - clientRect().height()));
    if (position.x == scroll.x && position.y == scroll.y)
        return;
    // Pixels move against the position: going from 0 to 30 shifts them by -30.
    const int32_t dx = scroll.x - position.x, dy = scroll.y - position.y;
    scroll = position;
    setScrollPos(sbHorz, scroll.x);
    setScrollPos(sbVert, scroll.y);
    // The control buttons move with the pixels.
    scrollWindow(dx, dy);
    // Only the window the screen is attached to may set its origin. During takeScreen a new screen
    // is not attached yet and gets the position from attachWindow instead.
    if (gscreen* s = screen(); s && s->window.window == this) {
        s->window.originX = scroll.x;
        s->window.originY = scroll.y;
    }
}

// Steps depend on the screen's size, not the window's: 800 pixels give a page of 80 and a line of
// 8. The minimum of 1 keeps tiny screens moving.
int32_t CScreenView::scrollStep(int bar, uint32_t code, int32_t position) const
{
    const int32_t size = bar == sbHorz ? total.cx : total.cy;
    const int32_t now = bar == sbHorz ? scroll.x : scroll.y;
    const int32_t page = std::max(1, size / 10);
    const int32_t line = std::max(1, page / 10);
    switch (code) {
    case sbLineUp: return now - line;
    case sbLineDown: return now + line;
    case sbPageUp: return now - page;
    case sbPageDown: return now + page;
    case sbThumbTrack:
    case sbThumbPosition: return position;
    case sbTop: return 0;
    // Past the last valid position on purpose; scrollTo cuts it back.
    case sbBottom: return size;
    default: return now;
    }
}

void CScreenView::OnHScroll(uint32_t code, int32_t position) { scrollTo({scrollStep(sbHorz, code, position), scroll.y}); }

void CScreenView::OnVScroll(uint32_t code, int32_t position) { scrollTo({scroll.x, scrollStep(sbVert, code, position)}); }

void CScreenView::OnSize(uint32_t, int32_t, int32_t) { updateScrollBars(); }

// ---- drawing ----

gcolour CScreenView::backgroundColour() const
{
    // The screen's own colour wins; otherwise the window colour of the widget's palette, or of the
    // layer's palette while there is no widget.
    gscreen* s = screen();
    if (s && s->background.given)
        return rgbColour(s->background.red, s->background.green, s->background.blue);
    return paletteColour(widget ? widget->palette() : gqtLayer::palette(), gsystemColour::window);
}

// The area is in image pixels, not client pixels. Only the image changes; marking the window for
// painting is left to the caller.
void CScreenView::drawArea(const grect& area)
{
    if (gscreen* s = screen())
        surface.drawScreen(*s, area, backgroundColour());
}

void CScreenView::OnTimer(uint32_t timerId) { surface.onTimer(timerId, scroll); }

void CScreenView::OnPaint(gdeviceContext& dc, const grect& area)
{
    // The image can only be copied through a Qt painter; with another kind of context nothing is
    // painted.
    auto* qtContext = dynamic_cast<gqtDeviceContext*>(&dc);
    if (!qtContext)
        return;
    QPainter& p = qtContext->painter();
    const QRect asked = toQRect(area);
    // The whole screen in client pixels. At scroll.x 30 it starts at -30, so client column 0 is
    // copied from image column 30.
    const QRect screenArea(-scroll.x, -scroll.y, total.cx, total.cy);
    const QRect shown = asked & screenArea;
    if (!shown.isEmpty() && !surface.image().isNull())
        p.drawImage(shown.topLeft(), surface.image(), shown.translated(scroll.x, scroll.y));
    const QPalette& palette = widget->palette();
    const QColor face = toQColor(paletteColour(palette, gsystemColour::buttonFace));
    // Beyond the screen: the bands above, below, left and right of it.
    const QRect bands[] = {
        QRect(QPoint(asked.left(), asked.top()), QPoint(asked.right(), screenArea.top() - 1)),
        QRect(QPoint(asked.left(), screenArea.bottom() + 1), QPoint(asked.right(), asked.bottom())),
        QRect(QPoint(asked.left(), screenArea.top()), QPoint(screenArea.left() - 1, screenArea.bottom())),
        QRect(QPoint(screenArea.right() + 1, screenArea.top()), QPoint(asked.right(), screenArea.bottom())),
    };
    for (const QRect& band : bands)
        if (const QRect r = band & asked; !r.isEmpty())
            p.fillRect(r, face);
    // A one-pixel line just outside the screen, drawn after the bands because it lies in them.
    // Since scroll is never negative, only its right and bottom sides can come into sight: 800
    // pixels at scroll 0 put the right side at column 800.
    if (!screenArea.isEmpty()) {
        const QRect frame = screenArea.adjusted(-1, -1, 1, 1);
        p.setPen(toQColor(paletteColour(palette, gsystemColour::windowFrame)));
        p.setBrush(Qt::NoBrush);
        // Qt draws an outline with a one-pixel pen one pixel wider and higher than the rectangle
        // given, hence the reduction.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

// Renders the whole screen whatever the scroll position, into an image of its own, so the control
// buttons drawn here never enter the surface's image. Null without a screen.
QImage CScreenView::renderScreen()
{
    gscreen* s = screen();
    if (!s)
        return QImage();
    // A screen with no background of its own that is not in the menu gets the button face here,
    // where the window shows the window colour.
    gcolour fill = backgroundColour();
    if (!s->background.given && s->inMenu == gyesNo::no)
        fill = paletteColour(widget ? widget->palette() : gqtLayer::palette(), gsystemColour::buttonFace);
    gimageContext image(total.cx, total.cy, fill);
    // Moves the screen's first corner to pixel 0: with bounds.x1 at 10, a point at 10 lands in
    // column 0.
    image.dc().setViewportOrigin(-s->bounds.x1, -s->bounds.y1);
    {
        gdrawContext context(image.dc());
        s->drawWithControlFaces(context);
        s->drawControlButtons(context);
    }
    return image.image();
}

void CScreenView::captureScreen()
{
    if (!setClipboardImage(renderScreen()))
        gqtLayer::beep();
}

// ---- printing ----

gprintGeometry CScreenView::printGeometry(const gprinter& printer, const gpageLayout& layout)
{
    // Without a widget to ask, 96 dots per inch is assumed.
    const gsize screenDpi = widget ? gsize{widget->logicalDpiX(), widget->logicalDpiY()} : gsize{96, 96};
    return computePrintGeometry(total, printer.paperSize(), printer.resolution(), screenDpi, layout);
}

// Returns the number of pages printed, or 0 when the printing did not succeed. The picture is
// rendered once, so all pages show the same state of the screen.
int32_t CScreenView::printScreen(gprinter& printer, const gpageLayout& layout)
{
    const QImage image = renderScreen();
    const gprintGeometry g = printGeometry(printer, layout);
    const int32_t pages = g.pageCount();
    const bool printed = printer.printPages(pages, [&](QPainter& p, int32_t page) {
        if (g.blank() || image.isNull())
            return;
        // Each page draws the whole picture at its full printed size, displaced by that page's
        // origin.
        const gpoint at = g.pageOrigin(page);
        p.drawImage(QRect(at.x, at.y, g.destination.width(), g.destination.height()), image);
    });
    return printed ? pages : 0;
}

// ---- the window ----

void CScreenView::activate()
{
    CChildFrame* frame = doc.frame();
    if (!frame)
        return;
    if (frame->isMinimized())
        frame->sysCommand(scRestore);
    frame->MDIActivate();
}

// Draws at once, without the surface's queue. The area is in client pixels and null means
// everything; the image needs the scroll added, so client 10 at scroll 30 is image 40, while
// invalidate takes the area unchanged.
void CScreenView::redraw(const grect* area)
{
    if (!area) {
        drawArea({0, 0, total.cx, total.cy});
        invalidate();
        return;
    }
    drawArea({area->left + scroll.x, area->top + scroll.y, area->right + scroll.x, area->bottom + scroll.y});
    invalidate(area);
}

void CScreenView::setRedraw(bool on)
{
    if (widget)
        widget->setUpdatesEnabled(on);
}

// The view owns the button; the handle returned is good until destroyControlButtons or the view's
// end.
gwindowHandle CScreenView::createControlButton(gwindowDefinition& control, const grect& place, bool visible)
{
    std::unique_ptr<CScreenControlButton> button = createScreenControlButton(*this, control, place, visible);
    if (!button)
        return noWindow;
    gwindowHandle h = button->handle();
    buttons.push_back(std::move(button));
    return h;
}

void CScreenView::showControlButton(gwindowDefinition& control, bool visible)
{
    for (auto& b : buttons)
        if (b->control() == &control)
            b->showWindow(visible ? swShow : swHide);
}

void CScreenView::destroyControlButtons() { buttons.clear(); }

void CScreenView::openContextMenu(gpoint desktop, gpoint view)
{
    gscreen* s = screen();
    if (!s)
        return;
    // The new menu is made before the assignment releases the former one.
    lastMenu = showScreenContextMenu(screenMenuPopup, this, desktop, *s, view);
}

void CScreenView::OnContextMenu(gpoint screenAt)
{
    if (!widget)
        return;
    QPoint client = widget->mapFromGlobal(QPoint(screenAt.x, screenAt.y));
    // The menu opens at the desktop point, while the screen is told the place in image pixels, so
    // the scroll is added.
    openContextMenu(screenAt, {client.x() + scroll.x, client.y() + scroll.y});
}

// Shift+F10 opens the context menu; false leaves every other key to the caller.
bool CScreenView::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    if (key != vkF10 || !gqtLayer::shiftKeyDown() || !widget)
        return false;
    // The keyboard's menu opens at the client area's top left, a little inside.
    QPoint desktop = widget->mapToGlobal(QPoint(5, 5));
    openContextMenu({desktop.x(), desktop.y()}, {5 + scroll.x, 5 + scroll.y});
    return true;
}

int64_t CScreenView::OnMessage(gwindowMessage& message)
{
    switch (message.message) {
    case msgRedrawAreas:
        // A message without the expected payload is ignored but still counts as handled.
        if (auto* areas = dynamic_cast<gchangedAreasPayload*>(message.payload.get()))
            surface.queue(areas->value);
        return 1;
    case msgRedrawQueuedAreas: surface.drawQueued(scroll); return 1;
    case msgCheckControls:
        if (gscreen* shown = screen())
            shown->updateControlAccess();
        return 1;
    // This closes the view's own frame from inside one of its handlers, so nothing of the view may
    // be used afterwards.
    case msgCloseScreenView: doc.closeDocument(); return 1;
    default: return gwindow::OnMessage(message);
    }
}

bool CScreenView::OnCmdMsg(uint32_t id, gcommandCode code, gcommandUi* ui)
{
    return doc.OnCmdMsg(id, code, ui) || gwindow::OnCmdMsg(id, code, ui);
}

void CScreenView::bindCommands()
{
    onCommand(idAutoSize, [this] { resizeParentToFit(); });
    onUpdate(idAutoSize, [this](gcommandUi& ui) {
        CChildFrame* frame = doc.frame();
        if (!frame || frame->isMaximized()) {
            // A maximized frame cannot be fitted, so the command is off, as it is without a frame;
            // a minimized one can, because fitting restores it first.
            ui.enable(frame && frame->isMinimized());
            return;
        }
        const grect client = clientRect();
        ui.enable(frame->isMinimized() || client.width() != total.cx || client.height() != total.cy);
    });
    onCommand(idCloseOthers, [this] {
        // documents() gives a list of its own, so closing documents does not disturb the loop.
        for (CScreenDoc* other : screenDocumentTemplate.documents())
            if (other != &doc)
                other->closeDocument();
    });
    onUpdate(idCloseOthers, [this](gcommandUi& ui) {
        const auto all = screenDocumentTemplate.documents();
        ui.enable(std::any_of(all.begin(), all.end(), [this](CScreenDoc* d) { return d != &doc; }));
    });
    onCommand(idCaptureScreen, [this] { captureScreen(); });
    // A print takes its own copy of the layout: a change meanwhile does not reach it.
    onCommand(idFilePrint, [this] {
        const gpageLayout layout = currentPageLayout;
        gprinter printer(currentPrinterSetup.value_or(gprinterSetup{}));
        // The page count offered comes from the printer as set up before the question; printScreen
        // works out the geometry again afterwards, with whatever the user chose.
        if (printer.askUser(this, printGeometry(printer, layout).pageCount()))
            printScreen(printer, layout);
    });
    onCommand(idFilePrintPreview, [this] {
        const gpageLayout layout = currentPageLayout;
        gprinter printer(currentPrinterSetup.value_or(gprinterSetup{}));
        // The callback refers to the local layout, so it may run only while preview has not
        // returned.
        printer.preview(this, [this, &layout](gprinter& on) { printScreen(on, layout); });
    });
    onCommand(idChangeScreen, [this] {
        // Without a main frame there is no selector to ask, and the command does nothing.
        if (CMainFrame* main = CMainFrame::getMainFrame())
            doc.changeScreen(main->toolBar().getSelectedScreen());
    });
}
