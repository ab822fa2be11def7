/*
 * Shows the lines captured from one serial port and lets the operator scroll, select, copy, save
 * and print them. The port keeps the lines, the caret, the selection and the capture switches; the
 * view keeps the window's side, such as the character cell, the scroll steps and the state of a
 * drag. OnInitialUpdate measures the cell, has the ring allocated and binds the window link;
 * entries then arrive through OnMessage and receive until OnDestroy lets the port go. Painting,
 * mouse and keys all convert between pixels and line numbers with topLine and rowHeight.
 */
#include "ui/windows/portDiagnosticsView.h"

#include <algorithm>
#include <climits>

#include "base/gfile.h"
#include "base/gfileName.h"
#include "base/gstrBytes.h"
#include "drivers/jserialPort.h"
#include "platform/messagebox.h"
#include "ui/qt/clipboard.h"
#include "ui/qt/controlbar.h"
#include "ui/qt/painter.h"
#include "ui/qt/printer.h"
#include "resources/menus.h"
#include "ui/windows/pageLayout.h"
#include "ui/windows/portDiagnosticsFrame.h"

const char CPortDiagnosticsView::className[] = "MORVIK_PortCapture";

namespace {
constexpr uint32_t idrContextMenu = 211;
constexpr uint32_t vkF10 = vkF1 + 9;

enum : int {
    textWriteFailed = 41160, // "Le fichier ^1 n'a pas pu être écrit en entier : ^2."
};

// The clipboard's lines end as the platform's clipboard text always did; a saved file is a
// Linux text file, as the journal is: UTF-8 with line feeds.
const gstr clipboardLineEnd("\r\n");
const gstr fileLineEnd("\n");

gcolour kindColour(gdeviceContext& dc, int32_t kind)
{
    switch (kind) {
    case captureKind::label:
    case captureKind::message: return rgbColour(255, 0, 0);
    case captureKind::data: {
        // The scheme's grey for disabled text is too faint to read bytes by, and so was a grey
        // half way (thin glyphs on a real screen show lighter than their pen): a dark grey, a
        // quarter of the way from the text to the background.
        const gcolour text = dc.systemColour(gsystemColour::windowText);
        const gcolour back = dc.systemColour(gsystemColour::window);
        // Three parts text to one part background in each channel: black text (0) on white (255)
        // gives 63.
        const auto mix = [](uint32_t t, uint32_t b) { return (t * 3 + b) / 4; };
        return rgbColour(mix(colourRed(text), colourRed(back)), mix(colourGreen(text), colourGreen(back)),
                         mix(colourBlue(text), colourBlue(back)));
    }
    case captureKind::sent: return rgbColour(0, 0, 255);
    case captureKind::matched: return rgbColour(0, 153, 0);
    // Headers and kinds not listed above take the ordinary text colour.
    default: return dc.systemColour(gsystemColour::windowText);
    }
}

// The pieces of a printed line: at most columns characters each, cut after the last blank of
// the piece when it has one.
std::vector<gstr> wrapped(const gstr& text, int32_t columns)
{
    // Columns must be at least 1, which layoutPrint sees to; with 0 the loop would never advance.
    std::vector<gstr> pieces;
    int32_t at = 0;
    while (text.length - at > columns) {
        int32_t cut = at + columns;
        // Looks backwards for the last blank. With 10 columns, "abc def ghijkl" has one at index
        // 7, so the cut is 8 and the pieces are "abc def " and "ghijkl". Without a blank after the
        // first character the piece is cut at the full width.
        for (int32_t i = at + columns - 1; i > at; --i)
            if (text.data[i] == ' ') {
                cut = i + 1;
                break;
            }
        pieces.emplace_back(text.data + at, cut - at);
        at = cut;
    }
    // The rest is added even when it is empty, so an empty line still takes one printed row.
    pieces.emplace_back(text.isNull() ? "" : text.data + at, text.length - at);
    return pieces;
}
}

CPortDiagnosticsView::CPortDiagnosticsView(jserialPort& port, CPortDiagnosticsFrame& frame) : shown(port), owner(frame)
{
    font.face = "Courier New";
    font.weight = 400;
    registerCommands();
}

// Done here because a base destructor could no longer reach this class's OnDestroy, which releases
// the port.
CPortDiagnosticsView::~CPortDiagnosticsView() { destroyWindow(); }

void CPortDiagnosticsView::registerClass()
{
    if (findWindowClass(className))
        return;
    gwindowClassInfo info;
    info.name = className;
    // Any change of size repaints the whole window, since rows and fills run across its full
    // width.
    info.style = csVRedraw | csHRedraw;
    // No background: the view paints all of itself.
    if (!registerWindowClass(info) && !findWindowClass(className))
        throw gresourceException("the window class MORVIK_PortCapture cannot be registered");
}

void CPortDiagnosticsView::registerCommands()
{
    namespace id = captureCommand;
    // Saving and printing need the capture to be stopped; copying, selecting and clearing are
    // allowed while it runs.
    const auto idle = [this] { return shown.capturing.load() == 0; };
    onCommand(id::saveAs, [this] { saveText(false); });
    onUpdate(id::saveAs, [this, idle](gcommandUi& ui) { ui.enable(idle() && shown.lineCount() > 0); });
    onCommand(id::saveSelection, [this] { saveText(true); });
    onUpdate(id::saveSelection, [this, idle](gcommandUi& ui) { ui.enable(idle() && shown.hasSelectedLines()); });
    onCommand(id::print, [this] { this->print(); });
    onUpdate(id::print, [this, idle](gcommandUi& ui) { ui.enable(idle() && shown.lineCount() > 0); });
    onCommand(id::copy, [this] { this->copy(); });
    onUpdate(id::copy, [this](gcommandUi& ui) { ui.enable(shown.hasSelectedLines()); });
    onCommand(id::selectAll, [this] {
        shown.selectAll();
        updateWindow();
    });
    onUpdate(id::selectAll, [this](gcommandUi& ui) { ui.enable(shown.hasUnselectedLines()); });
    onCommand(id::clear, [this] { this->clear(); });
    onUpdate(id::clear, [this](gcommandUi& ui) { ui.enable(shown.lineCount() > 0); });
    onCommand(id::numeric, [this] { showHexadecimal(true); });
    // This check and the one for text read the same flag in opposite senses, so exactly one of the
    // two is set.
    onUpdate(id::numeric, [this](gcommandUi& ui) { ui.setCheck(shown.hexadecimal.load() ? 1 : 0); });
    onCommand(id::text, [this] { showHexadecimal(false); });
    onUpdate(id::text, [this](gcommandUi& ui) { ui.setCheck(shown.hexadecimal.load() ? 0 : 1); });
    // Start and stop just switch the flag; suspend and resume act on the port separately.
    onCommand(id::start, [this] { shown.capturing = 1; });
    onUpdate(id::start, [idle](gcommandUi& ui) { ui.enable(idle()); });
    onCommand(id::stop, [this] { shown.capturing = 0; });
    onUpdate(id::stop, [idle](gcommandUi& ui) { ui.enable(!idle()); });
    onCommand(id::suspend, [this] { shown.suspend(); });
    onUpdate(id::suspend, [this](gcommandUi& ui) { ui.enable(shown.suspended.load() == 0); });
    onCommand(id::resume, [this] { shown.resume(false); });
    onUpdate(id::resume, [this](gcommandUi& ui) { ui.enable(shown.suspended.load() != 0); });
    onCommand(id::sendOne, [this] { sendOneCommand(); });
    // Needs both a suspended port and something waiting on it; otherwise there would be nothing to
    // let through.
    onUpdate(id::sendOne, [this](gcommandUi& ui) { ui.enable(shown.suspended.load() != 0 && shown.runWaiters > 0); });
}

// ---- set-up and end ----

void CPortDiagnosticsView::OnInitialUpdate()
{
    // The height of the desktop's default GUI font, in a fixed-pitch face.
    font.height = std::max(1, fixedPitchMetrics(*defaultGuiFont()).height);
    // Measured after the height is set, as the cell size depends on it.
    const gtextMetrics m = fixedPitchMetrics(font);
    // Both cell sizes are held at 1 or more because scrolling, painting and hit tests divide by
    // them.
    columnWidth = std::max(1, m.averageCharWidth);
    rowHeight = std::max(1, m.height);
    // The ring comes before the capture is switched on and the link is bound, so that the first
    // entry already has somewhere to go.
    shown.allocateRing(ringLines);
    shown.view = this;
    shown.capturing = 1;
    shown.windowLink.bind(handle(), owner.handle());
    bound = true;
    // Lets updateScrollBars work from here on; it returns at once while guard is set.
    guard = false;
    updateScrollBars();
}

void CPortDiagnosticsView::OnDestroy()
{
    if (captureWindow() == this)
        releaseCapture();
    // A window destroyed before OnInitialUpdate has taken nothing from the port and has nothing to
    // give back.
    if (!bound)
        return;
    // Cleared first, so that receive drops an entry that still arrives during the steps below.
    bound = false;
    // The ring goes before the link lets the port's closer go on: once unbound, the port may
    // be gone.
    shown.releaseCapture();
    shown.view = nullptr;
    shown.windowLink.unbind();
}

// ---- data ----

int64_t CPortDiagnosticsView::OnMessage(gwindowMessage& message)
{
    if (message.message != gwindowMessageLink::captureMessage)
        return 0;
    // Ownership of the entry moves on to receive; the count that appendLines needs travels in
    // wParam.
    receive(std::move(message.payload), static_cast<int32_t>(message.wParam));
    return 1;
}

void CPortDiagnosticsView::receive(std::unique_ptr<gmessagePayload> payload, int32_t count)
{
    // Told to the link before any return, so a message that is then dropped counts as taken too.
    shown.windowLink.taken();
    if (!bound || !dynamic_cast<gcaptureEntry*>(payload.get()))
        return;
    // The test above has proved the type, so the cast is sound and ownership passes over without a
    // gap.
    std::unique_ptr<gcaptureEntry> entry(static_cast<gcaptureEntry*>(payload.release()));
    // The position and the limit are read before the lines change, because appending and
    // updateScrollBars alter both.
    const bool hadBar = hasScrollBar(sbVert);
    int32_t remembered = hadBar ? scrollPos(sbVert) : 0;
    // At the end, or with everything in sight, the view follows new data; scrolled back, it stays
    // with what is being read.
    const bool following = !hadBar || remembered >= scrollLimit(sbVert);
    const int32_t dropped = shown.appendLines(std::move(entry), count);
    // Dropped lines shift the numbers of the rest: a top line of 500 becomes 480 when 20 go, and
    // the same text stays in place. A top line of 5 would become -15, which is raised to 0 below.
    remembered -= dropped;
    updateScrollBars();
    // New data always shows from the left edge.
    if (hasScrollBar(sbHorz) && scrollPos(sbHorz) != 0)
        setScrollPos(sbHorz, 0);
    if (hasScrollBar(sbVert))
        setScrollPos(sbVert, following ? scrollLimit(sbVert) : std::max(remembered, 0));
    invalidate();
    updateWindow();
}

void CPortDiagnosticsView::showHexadecimal(bool on)
{
    if ((shown.hexadecimal.load() != 0) == on)
        return;
    shown.showHexadecimal(on);
    // Line widths can differ between the two notations, so the bars are worked out again.
    updateScrollBars();
    invalidate();
    updateWindow();
}

void CPortDiagnosticsView::clear()
{
    shown.clearLines();
    invalidate();
    updateWindow();
}

// ---- scrolling ----

int32_t CPortDiagnosticsView::topLine() const { return hasScrollBar(sbVert) ? scrollPos(sbVert) : 0; }

int32_t CPortDiagnosticsView::focusLine() const { return shown.caret; }

int32_t CPortDiagnosticsView::leftColumn() const { return hasScrollBar(sbHorz) ? scrollPos(sbHorz) : 0; }

void CPortDiagnosticsView::OnSize(uint32_t, int32_t, int32_t) { updateScrollBars(); }

// Decides on both bars together, since each takes room from the other, and then derives the page
// steps from the room that is left.
void CPortDiagnosticsView::updateScrollBars()
{
    // Setting a bar changes the client area and can lead back here through OnSize; the guard ends
    // such a nested call.
    if (guard || !exists())
        return;
    guard = true;
    const grect client = clientRect();
    // The client area as if no bar were shown.
    int32_t width = client.width() + (hasScrollBar(sbVert) ? scrollBarSize(sbVert) : 0);
    int32_t height = client.height() + (hasScrollBar(sbHorz) ? scrollBarSize(sbHorz) : 0);
    // Computed in 64 bits, as many lines times their height may not fit in 32.
    const int64_t totalHeight = int64_t{shown.lineCount()} * rowHeight;
    const int64_t totalWidth = int64_t{shown.widest} * columnWidth + 4;
    bool needHorizontal = width < totalWidth;
    if (needHorizontal)
        height -= scrollBarSize(sbHorz);
    const bool needVertical = height < totalHeight;
    if (needVertical) {
        width -= scrollBarSize(sbVert);
        // The vertical bar can make the horizontal one necessary. With bars of 16 pixels, a 400 by
        // 200 area and contents of 390 by 300, the width fits at first; the vertical bar leaves
        // 384, so the horizontal bar is needed too and the height falls to 184.
        if (!needHorizontal && width < totalWidth) {
            needHorizontal = true;
            height -= scrollBarSize(sbHorz);
        }
    }
    const auto set = [this](int bar, bool needed, int32_t count, int32_t page) {
        gscrollInfo info;
        if (needed) {
            // Positions count whole lines or columns from 0 to count - 1, not pixels.
            info.max = std::max(0, count - 1);
            info.page = static_cast<uint32_t>(std::max(0, page));
            // A bar that was hidden starts again at the beginning.
            info.pos = hasScrollBar(bar) ? scrollPos(bar) : 0;
        }
        setScrollInfo(bar, info);
    };
    const int32_t horizontalPage = std::max(0, width) / columnWidth;
    const int32_t verticalPage = std::max(0, height) / rowHeight;
    set(sbHorz, needHorizontal, shown.widest, horizontalPage);
    set(sbVert, needVertical, shown.lineCount(), verticalPage);
    horizontalStep = std::max(1, horizontalPage / 2);
    // One line less than a page, so that a line of the old page stays in sight: 25 rows step by
    // 24. The minimum of 1 keeps paging alive in a tiny window.
    verticalStep = std::max(1, verticalPage - 1);
    guard = false;
}

void CPortDiagnosticsView::scrollTo(int bar, int32_t position)
{
    if (!hasScrollBar(bar))
        return;
    // The inner maximum keeps the upper bound from falling below 0, which std::clamp requires.
    position = std::clamp(position, 0, std::max(0, scrollLimit(bar)));
    const int32_t now = scrollPos(bar);
    if (position == now)
        return;
    setScrollPos(bar, position);
    if (bar == sbHorz)
        scrollWindow((now - position) * columnWidth, 0);
    else
        scrollWindow(0, (now - position) * rowHeight);
    updateWindow();
}

void CPortDiagnosticsView::scrollBy(int bar, uint32_t code, int32_t position)
{
    const int32_t now = hasScrollBar(bar) ? scrollPos(bar) : 0;
    const int32_t page = bar == sbHorz ? horizontalStep : verticalStep;
    switch (code) {
    case sbLineUp: scrollTo(bar, now - 1); break;
    case sbLineDown: scrollTo(bar, now + 1); break;
    case sbPageUp: scrollTo(bar, now - page); break;
    case sbPageDown: scrollTo(bar, now + page); break;
    // Only thumb tracking uses the position given; the other codes work from the current one, so
    // OnKeyDown can pass 0.
    case sbThumbTrack: scrollTo(bar, position); break;
    default: break;
    }
}

void CPortDiagnosticsView::OnHScroll(uint32_t code, int32_t position) { scrollBy(sbHorz, code, position); }

void CPortDiagnosticsView::OnVScroll(uint32_t code, int32_t position) { scrollBy(sbVert, code, position); }

// ---- painting ----

void CPortDiagnosticsView::redrawLine(int32_t line)
{
    if (!exists())
        return;
    const grect client = clientRect();
    const int32_t top = (line - topLine()) * rowHeight;
    // Rows out of sight need no repaint; a negative line number ends up above the client area and
    // is skipped here as well.
    if (top >= client.bottom || top + rowHeight <= 0)
        return;
    const grect row{client.left, top, client.right, top + rowHeight};
    invalidate(&row);
}

// The port stores just the new caret, so callers note the old one before they change it. Both rows
// are redrawn, one losing the dotted frame and the other gaining it.
void CPortDiagnosticsView::focusMoved(int32_t was)
{
    if (was != shown.caret) {
        redrawLine(was);
        redrawLine(shown.caret);
    }
}

void CPortDiagnosticsView::drawLine(gdeviceContext& dc, const gcaptureLine& line, const grect& row)
{
    // The first part decides for the whole row whether it gets the heading background.
    const bool head = !line.kinds.empty() && (line.kinds[0] == captureKind::header || line.kinds[0] == captureKind::label);
    const gcolour back = line.selected ? dc.systemColour(gsystemColour::highlight)
                                       : dc.systemColour(head ? gsystemColour::buttonFace : gsystemColour::window);
    dc.fillSolidRect(row, back);
    dc.setBackgroundColour(back);
    // Only the columns in sight are drawn: a line may hold many thousands of characters.
    const int32_t first = leftColumn();
    // One column more than fits, for a character cut by the right edge.
    const int32_t last = first + row.width() / columnWidth + 1;
    int32_t column = 0;
    for (size_t i = 0; i < line.parts.size() && column <= last; ++i) {
        const gstr& part = line.parts[i];
        // Clips the part to the columns in sight. A part of 100 characters starting at column 30,
        // with first 50 and last 131, gives from 50 and to 130: 80 characters are drawn, beginning
        // at offset 20.
        const int32_t from = std::max(first, column);
        const int32_t to = std::min(last, column + part.length);
        if (from < to) {
            // A selected line gives up the colours of its kinds; a part without a kind of its own
            // is looked up as 0.
            dc.setTextColour(line.selected ? dc.systemColour(gsystemColour::highlightText)
                                           : kindColour(dc, i < line.kinds.size() ? line.kinds[i] : 0));
            const int32_t x = row.left + leftMargin + (from - first) * columnWidth;
            textInCells(dc, x, row.top, part.data + (from - column), to - from, columnWidth);
        }
        column += part.length;
    }
}

void CPortDiagnosticsView::OnPaint(gdeviceContext& dc, const grect& area)
{
    const grect client = clientRect();
    const gfontObject* old = dc.selectFont(&font);
    dc.setBackgroundMode(gbackgroundMode::transparent);
    const int32_t top = topLine();
    const int32_t count = shown.lineCount();
    // Starts at the first row that the area touches, so a small invalid area costs few rows.
    for (int32_t row = std::max(0, area.top) / rowHeight; row * rowHeight < area.bottom; ++row) {
        const int32_t n = top + row;
        if (n >= count)
            break;
        const grect place{client.left, row * rowHeight, client.right, (row + 1) * rowHeight};
        drawLine(dc, shown.line(n), place);
        if (n == shown.caret) {
            gbrushObject dots;
            dots.kind = gbrushKind::pattern;
            // Alternating bits, shifted by one in every other row, make a chequered brush, and the
            // one-line frame drawn with it looks dotted.
            for (int k = 0; k < 8; ++k)
                dots.pattern[k] = (k % 2) ? 0x55 : 0xAA;
            dc.setTextColour(dc.systemColour(gsystemColour::windowText));
            dc.setBackgroundColour(dc.systemColour(shown.line(n).selected ? gsystemColour::highlight : gsystemColour::window));
            dc.frameRect(place, dots);
        }
    }
    // The window class has no background brush, so the space under the last line must be filled
    // here. With 10 lines from the top and rows of 16 pixels it starts at 160.
    const int32_t below = std::max(0, count - top) * rowHeight;
    if (below < area.bottom)
        dc.fillSystemRect({area.left, std::max(below, area.top), area.right, area.bottom}, gsystemColour::buttonFace);
    dc.selectFont(old);
}

// ---- keyboard and mouse ----

bool CPortDiagnosticsView::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    if (isModifierKeyDown(vkMenu))
        return false;
    const bool control = isModifierKeyDown(vkControl);
    const bool shift = isModifierKeyDown(vkShift);
    // The keyboard's way to the context menu: the point -1, -1 tells OnContextMenu that there is
    // no mouse position.
    if (key == vkF10 && shift) {
        OnContextMenu({-1, -1});
        return true;
    }
    // With Control held, the arrow and page keys scroll the view and leave the caret where it is.
    const auto scrollLines = [this](uint32_t code) {
        scrollBy(sbVert, code, 0);
        return true;
    };
    int32_t delta;
    switch (key) {
    case vkUp:
        if (control)
            return scrollLines(sbLineUp);
        delta = -1;
        break;
    case vkDown:
        if (control)
            return scrollLines(sbLineDown);
        delta = 1;
        break;
    case vkPrior:
        if (control)
            return scrollLines(sbPageUp);
        delta = -verticalStep;
        break;
    case vkNext:
        if (control)
            return scrollLines(sbPageDown);
        delta = verticalStep;
        break;
    case vkHome:
        if (!control)
            return false;
        // The largest step there is; keeping the caret within the lines is left to moveCaret, as
        // it is for End.
        delta = INT_MIN;
        break;
    case vkEnd:
        if (!control)
            return false;
        delta = INT_MAX;
        break;
    default: return false;
    }
    const int32_t was = shown.caret;
    // A negative answer means there is no line to bring into sight; the key still counts as
    // handled.
    const int32_t line = shown.moveCaret(shift, delta);
    if (line < 0)
        return true;
    focusMoved(was);
    const int32_t first = topLine();
    const int32_t rows = clientRect().height() / rowHeight;
    if (line < first)
        scrollTo(sbVert, line);
    else if (line >= first + rows)
        scrollTo(sbVert, line - rows + 1);
    updateWindow();
    return true;
}

void CPortDiagnosticsView::OnLButtonDown(uint32_t flags, gpoint at)
{
    if (!hasFocus())
        setFocus();
    // Checked first because dividing a small negative y would round to row 0.
    if (at.y < 0)
        return;
    const int32_t line = topLine() + at.y / rowHeight;
    if (line >= shown.lineCount())
        return;
    const int32_t was = shown.caret;
    shown.clickLine(line, (flags & mkShift) != 0, (flags & mkControl) != 0);
    focusMoved(was);
    autoScrolling = false;
    // The capture keeps mouse moves coming while the pointer is outside the window, which
    // trackSelection needs in order to scroll.
    setCapture(*this, [this] { endDrag(); });
    updateWindow();
}

void CPortDiagnosticsView::OnMouseMove(uint32_t, gpoint at)
{
    if (captureWindow() != this || shown.lastClicked == -1)
        return;
    // Kept for the timer, which brings no position of its own.
    lastMouse = at;
    trackSelection(at, false);
}

void CPortDiagnosticsView::OnLButtonUp(uint32_t, gpoint)
{
    endDrag();
    if (captureWindow() == this)
        releaseCapture();
}

// May run more than once for the same drag; a second run finds everything reset already. A
// lastClicked of -1 means that no drag is going on.
void CPortDiagnosticsView::endDrag()
{
    killTimer(dragTimer);
    shown.lastClicked = -1;
    autoScrolling = false;
}

void CPortDiagnosticsView::OnTimer(uint32_t timerId)
{
    if (timerId == dragTimer)
        trackSelection(lastMouse, true);
}

// Extends the selection to the pointer and scrolls one step when it lies outside. Mouse moves and
// timer ticks both come here, so that scrolling goes on while the mouse is still.
void CPortDiagnosticsView::trackSelection(gpoint at, bool fromTimer)
{
    if (captureWindow() != this || shown.lastClicked == -1) {
        endDrag();
        return;
    }
    const grect client = clientRect();
    // The last row wholly in sight: a height of 330 with rows of 16 holds 20 of them, so it is 19.
    const int32_t lastRow = client.height() / rowHeight - 1;
    // A y of -5 divided by 16 would give 0 and pass for the first row, hence the explicit -1.
    int32_t row = at.y < 0 ? -1 : at.y / rowHeight;
    const bool outside = at.x < 0 || at.x >= client.width() || row < 0 || row > lastRow;
    // Once scrolling has begun, the timer alone sets its pace; otherwise shaking the mouse would
    // speed it up.
    if (!fromTimer && autoScrolling && outside)
        return;
    int32_t columns = 0;
    int32_t lines = 0;
    if (hasScrollBar(sbHorz)) {
        if (at.x < 0 && leftColumn() > 0)
            columns = -1;
        else if (at.x > client.width() && leftColumn() < scrollLimit(sbHorz))
            columns = 1;
    }
    if (hasScrollBar(sbVert)) {
        if (row < 0 && topLine() > 0)
            lines = -1;
        else if (row > lastRow && topLine() < scrollLimit(sbVert))
            lines = 1;
    }
    if (columns != 0 || lines != 0) {
        autoScrolling = true;
        if (columns != 0)
            scrollTo(sbHorz, leftColumn() + columns);
        if (lines != 0)
            scrollTo(sbVert, topLine() + lines);
    }
    row = std::clamp(row, 0, std::max(0, lastRow)) + topLine();
    row = std::clamp(row, 0, std::max(0, shown.lineCount() - 1));
    const int32_t was = shown.caret;
    shown.dragToLine(row);
    focusMoved(was);
    updateWindow();
    if (outside)
        setTimer(dragTimer, dragInterval);
}

void CPortDiagnosticsView::OnRButtonDown(uint32_t, gpoint at) { showMenu(clientToScreen(*this, at)); }

void CPortDiagnosticsView::OnContextMenu(gpoint screenAt)
{
    // Opened from the keyboard, the menu appears near the view's top left corner.
    if (screenAt.x == -1 && screenAt.y == -1)
        screenAt = clientToScreen(*this, gpoint{5, 5});
    showMenu(screenAt);
}

void CPortDiagnosticsView::showMenu(gpoint screenAt)
{
    const gmenuTemplate* items = findMenuTemplate(idrContextMenu);
    if (!items)
        return;
    gmenu menu(this);
    menu.appendItems(items->items);
    // Updated before it pops up, so that the items show which commands can be used now.
    menu.update();
    menu.popup(screenAt);
}

// ---- copy, save and print ----

void CPortDiagnosticsView::copy()
{
    gstr text;
    shown.copySelectedLines(text, clipboardLineEnd);
    // With nothing selected the clipboard keeps what it holds.
    if (text.length > 0)
        setClipboardText(text);
}

void CPortDiagnosticsView::sendOneCommand() { shown.releaseWaitingCommands(); }

void CPortDiagnosticsView::saveText(bool selectedOnly)
{
    gfileName file;
    // Until a file is written or the operator gives up; a failure shows its cause first.
    while (file.browse(gfileName::browseSave, gfileName::textFile, gstr()))
        if (writeText(file.path, selectedOnly))
            return;
}

bool CPortDiagnosticsView::writeText(const gstr& path, bool selectedOnly)
{
    gstr lines;
    // Read later, perhaps days later: each entry says its day.
    if (selectedOnly)
        shown.copySelectedLines(lines, fileLineEnd, true);
    else
        shown.copyAllLines(lines, fileLineEnd, true);
    const std::string text = utf8Of(lines);
    gfile out;
    // A file that cannot be made has its question (Retry or Cancel) asked by the open.
    if (!out.open(gfileName(path), gfile::modeWrite, 1, 1))
        return false;
    // No text at all counts as written and leaves an empty file.
    bool written = text.empty() || out.write(text.data(), static_cast<uint32_t>(text.size())) == 1;
    // Noted before the close can bring a cause of its own. The close stands first in the next test
    // so that it runs even after a failed write.
    fileCause cause = written ? fileCause::none : out.getLastCause();
    // The data may reach the disk only as the file closes.
    if (!out.close() && written) {
        written = false;
        cause = out.getLastCause();
    }
    if (written)
        return true;
    gstr pattern, message;
    pattern.loadString(textWriteFailed);
    // After this message the false result takes saveText back to the file dialog.
    message.appendFormat(pattern, path, writeFailureText(cause));
    showMessage(message.c_str(), messageStyle::ok | messageStyle::iconExclamation);
    return false;
}

std::vector<CPortDiagnosticsView::printedPage> CPortDiagnosticsView::layoutPrint(int32_t columns, int32_t rowsPerPage,
                                                                                 bool selectedOnly) const
{
    // Both limits are at least 1, since with 0 neither the wrapping nor the filling of pages would
    // move on.
    columns = std::max(1, columns);
    rowsPerPage = std::max(1, rowsPerPage);
    std::vector<printedPage> pages;
    printedPage page;
    int32_t row = 0;
    const auto newPage = [&] {
        // The clear puts the moved-from page back into a known, empty state.
        pages.push_back(std::move(page));
        page.clear();
        row = 0;
    };
    for (int32_t n = 0; n < shown.lineCount(); ++n) {
        const gcaptureLine& line = shown.line(n);
        if (selectedOnly && !line.selected)
            continue;
        const std::vector<gstr> pieces = wrapped(line.text(), columns);
        const int32_t height = static_cast<int32_t>(pieces.size());
        // Keeps a line's pieces together where possible: with 60 rows a page, 3 pieces at row 58
        // would reach 61 and so begin the next page. A line of 130 pieces also begins on a fresh
        // page and is split into 60, 60 and 10.
        if (!page.empty() && row + height > rowsPerPage)
            newPage();
        // A line longer than a page goes on over the next ones.
        for (size_t at = 0; at < pieces.size();) {
            if (row == rowsPerPage)
                newPage();
            const size_t take = std::min(pieces.size() - at, static_cast<size_t>(rowsPerPage - row));
            page.push_back({n, row,
                            std::vector<gstr>(pieces.begin() + static_cast<ptrdiff_t>(at),
                                              pieces.begin() + static_cast<ptrdiff_t>(at + take))});
            row += static_cast<int32_t>(take);
            at += take;
        }
    }
    // Leaves no blank page at the end, and no page at all when no line was taken.
    if (!page.empty())
        pages.push_back(std::move(page));
    return pages;
}

gfontObject CPortDiagnosticsView::printFont(int32_t pixelsPerInch)
{
    gfontObject f;
    f.face = "Courier New";
    f.weight = 400;
    // Ten points in printer pixels: 600 to the inch gives 83. The negative sign asks for the
    // height of the characters rather than of the whole cell.
    f.height = -std::max(1, 10 * pixelsPerInch / 72);
    return f;
}

bool CPortDiagnosticsView::printTo(gprinter& printer, bool selectedOnly)
{
    const gsize dpi = printer.resolution();
    // The paper size is in thousandths of an inch: a width of 8500 at 600 dots to the inch is 5100
    // pixels, and the margins leave 300 to 4800.
    const gsize paper = printer.paperSize();
    // Half an inch of margin all round.
    const grect printable{dpi.cx / 2, dpi.cy / 2, static_cast<int32_t>(int64_t{paper.cx} * dpi.cx / 1000) - dpi.cx / 2,
                          static_cast<int32_t>(int64_t{paper.cy} * dpi.cy / 1000) - dpi.cy / 2};
    const gfontObject printing = printFont(dpi.cy);
    // Measured with the very font used for drawing, so that the columns and rows of the layout
    // match the page.
    const gtextMetrics m = fixedPitchMetrics(printing);
    const int32_t lineHigh = std::max(1, m.height);
    const std::vector<printedPage> pages =
        layoutPrint(printable.width() / std::max(1, m.averageCharWidth), printable.height() / lineHigh, selectedOnly);
    // Nothing to print counts as success, and no print job is started.
    if (pages.empty())
        return true;
    return printer.printPages(static_cast<int32_t>(pages.size()), [&](QPainter& p, int32_t page) {
        gqtDeviceContext dc(p, QPalette());
        dc.selectFont(&printing);
        dc.setTextColour(rgbColour(0, 0, 0));
        dc.setBackgroundMode(gbackgroundMode::transparent);
        // Pages are numbered from 1, the vector from 0.
        for (const printedLine& line : pages[static_cast<size_t>(page - 1)])
            for (size_t k = 0; k < line.pieces.size(); ++k) {
                const gstr& piece = line.pieces[k];
                const int32_t y = printable.top + (line.row + static_cast<int32_t>(k)) * lineHigh;
                dc.extTextOut(printable.left, y, 0, nullptr, piece.data, piece.length);
            }
    });
}

void CPortDiagnosticsView::print()
{
    // The printer that the printer set-up chose, as for a screen.
    gprinter printer(currentPrinterSetup.value_or(gprinterSetup{}));
    // Set by the dialog, which is also told whether there is a selection to offer.
    bool selectedOnly = false;
    if (!printer.askUser(this, shown.hasSelectedLines(), selectedOnly))
        return;
    printTo(printer, selectedOnly);
}
