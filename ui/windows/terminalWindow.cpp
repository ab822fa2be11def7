#include "ui/windows/terminalWindow.h"

#include <algorithm>

#include "drivers/jserialPort.h"
#include "ui/qt/clipboard.h"
#include "ui/qt/painter.h"
#include "platform/textcodec.h"

const char CTerminalWindow::className[] = "MORVIK_Terminal";

namespace {
// The sunken edge drawn around the text.
constexpr int32_t edge = 2;
constexpr int32_t pageLines = 24;

// Each "\r\n" and each lone "\n" of a pasted text is one carriage return.
gstr pastedLineEnds(const gstr& text)
{
    gstr out("");
    for (int32_t i = 0; i < text.length; ++i) {
        const char c = text.data[i];
        if (c == '\r' && i + 1 < text.length && text.data[i + 1] == '\n')
            continue;
        out.appendCharacter(c == '\n' ? '\r' : c);
    }
    return out;
}
}

int32_t CTerminalWindow::portLink::lineTermination() const { return port.lineTerm; }

int32_t CTerminalWindow::portLink::readReady(unsigned char* buffer, int32_t maximum)
{
    if (failed)
        return 0;
    // A device that its worker closed after a failure is as good as gone.
    if (!port.device.isOpen()) {
        failed = true;
        return 0;
    }
    const int32_t n = port.device.readAvailable(buffer, maximum);
    if (n <= 0 && port.device.lastReadEnd() == serialEnd::failed)
        failed = true;
    return std::max(n, int32_t{0});
}

void CTerminalWindow::portLink::write(const char* bytes, int32_t count)
{
    if (!failed && port.device.isOpen())
        port.device.write(bytes, count);
}

CTerminalWindow::CTerminalWindow(jserialPort& port) : port(port), link(port), ring(historyLines, &link)
{
    ring.view = this;
    font.face = "Courier New";
    font.weight = 400;
    onCommand(idEditCopy, [this] { copy(); });
    onUpdate(idEditCopy, [this](gcommandUi& ui) { ui.enable(ring.hasSelection()); });
    onCommand(idEditPaste, [this] { paste(); });
    onUpdate(idEditPaste, [this](gcommandUi& ui) { ui.enable(!lineInputOn && !lost && !clipboardText().isNull()); });
    onCommand(idEditSelectAll, [this] { selectAll(); });
    onUpdate(idEditSelectAll, [this](gcommandUi& ui) { ui.enable(ring.canSelectAll()); });
}

CTerminalWindow::~CTerminalWindow() = default;

void CTerminalWindow::registerClass()
{
    if (findWindowClass(className))
        return;
    gwindowClassInfo info;
    info.name = className;
    info.style = csVRedraw | csHRedraw | csDblClks;
    // No background: the window paints all of itself.
    if (!registerWindowClass(info) && !findWindowClass(className))
        throw gresourceException("the window class MORVIK_Terminal cannot be registered");
}

gsize CTerminalWindow::getIdealSize() const
{
    return {2 * edge + scrollBarSize(sbVert) + gtextRing::lineWidth * columnWidth + 2 * margin,
            screenLines * rowHeight + 2 * edge};
}

void CTerminalWindow::PreSubclassWindow()
{
    // The height of the desktop's default GUI font, in the terminal's fixed-pitch face.
    font.height = std::max(1, fixedPitchMetrics(*defaultGuiFont()).height);
    const gtextMetrics m = fixedPitchMetrics(font);
    columnWidth = std::max(1, m.averageCharWidth);
    rowHeight = std::max(1, m.height);
    wantAllKeys();
    setScrollInfo(sbVert, {0, screenLines - 1, static_cast<uint32_t>(screenLines), 0});
    setTimer(receiveTimer, receiveInterval);
}

void CTerminalWindow::OnDestroy()
{
    killTimer(receiveTimer);
    killTimer(autoScrollTimer);
}

int32_t CTerminalWindow::topLine() const { return hasScrollBar(sbVert) ? scrollPos(sbVert) : 0; }

void CTerminalWindow::setLineInput(bool on)
{
    if (on == lineInputOn)
        return;
    lineInputOn = on;
    invalidateCaret();
}

void CTerminalWindow::OnSetFocus() { invalidateCaret(); }

void CTerminalWindow::OnKillFocus() { invalidateCaret(); }

void CTerminalWindow::invalidateCaret() { invalidateLine(std::max(0, ring.count() - 1), gtextRing::wholeLine); }

void CTerminalWindow::drawCaret(gdeviceContext& dc)
{
    if (!hasFocus() || lineInputOn)
        return;
    const int32_t last = std::max(0, ring.count() - 1);
    const int32_t row = last - topLine();
    if (row < 0 || row >= screenLines)
        return;
    const int32_t x = edge + margin + ring.lineLength(last) * columnWidth;
    const int32_t y = edge + row * rowHeight;
    dc.fillSystemRect({x, y, x + 2, y + rowHeight}, gsystemColour::windowText);
}

void CTerminalWindow::invalidateLine(int32_t line, int32_t column)
{
    if (!exists())
        return;
    const int32_t row = line - topLine();
    const grect client = clientRect();
    const int32_t top = edge + row * rowHeight;
    if (top >= client.bottom || top + rowHeight <= 0)
        return;
    const int32_t left = column == gtextRing::wholeLine ? 0 : edge + margin + column * columnWidth;
    grect area{left, top, client.right, top + rowHeight};
    invalidate(&area);
}

CTerminalWindow::viewState CTerminalWindow::before() const
{
    viewState v;
    v.position = topLine();
    v.following = !hasScrollBar(sbVert) || v.position >= scrollLimit(sbVert);
    v.count = ring.count();
    return v;
}

void CTerminalWindow::transfer(const viewState& was, int32_t dropped)
{
    if (!exists())
        return;
    gscrollInfo info = scrollInfo(sbVert);
    const bool grew = ring.count() - 1 > info.max;
    if (grew) {
        info.min = 0;
        info.max = ring.count() - 1;
        info.page = static_cast<uint32_t>(screenLines);
        setScrollInfo(sbVert, info);
    }
    if (grew || dropped > 0) {
        const int32_t kept = std::max(0, was.position - dropped);
        const int32_t wanted = was.following ? scrollLimit(sbVert) : kept;
        setScrollPos(sbVert, std::clamp(wanted, 0, std::max(0, scrollLimit(sbVert))));
        // The rows shift, and lines that left the last 25 take the history colour.
        invalidate();
    }
    updateWindow();
}

void CTerminalWindow::checkDevice()
{
    if (lost || !link.failed)
        return;
    lost = true;
    killTimer(receiveTimer);
    if (onDeviceLost)
        onDeviceLost();
}

void CTerminalWindow::receive()
{
    if (lost)
        return;
    const viewState was = before();
    int32_t dropped = 0;
    const bool shown = ring.readInput(dropped) != 0;
    if (shown)
        transfer(was, dropped);
    checkDevice();
}

void CTerminalWindow::typed(unsigned char c)
{
    if (lost)
        return;
    const viewState was = before();
    int32_t dropped = 0;
    if (ring.typeChar(c, dropped))
        transfer(was, dropped);
    checkDevice();
}

void CTerminalWindow::sendText(const gstr& text)
{
    for (int32_t i = 0; i < text.length; ++i)
        typed(text.at(i));
}

void CTerminalWindow::sendLine(const gstr& text)
{
    sendText(text);
    typed('\r');
}

void CTerminalWindow::copy()
{
    if (ring.hasSelection())
        setClipboardText(ring.getSelectedText(gstr("\r\n")));
}

void CTerminalWindow::paste()
{
    if (lineInputOn)
        return;
    const gstr text = clipboardText();
    if (!text.isNull())
        sendText(pastedLineEnds(text));
}

void CTerminalWindow::selectAll()
{
    ring.selectAll();
    invalidate();
    updateWindow();
}

void CTerminalWindow::OnTimer(uint32_t timerId)
{
    if (timerId == receiveTimer) {
        // The timer waits while the ring reads, so that a slow tick never queues another.
        killTimer(receiveTimer);
        receive();
        if (!lost && exists())
            setTimer(receiveTimer, receiveInterval);
    } else if (timerId == autoScrollTimer) {
        trackSelection(lastMouse, true);
    }
}

void CTerminalWindow::scrollTo(int32_t wanted)
{
    const int32_t now = topLine();
    wanted = std::clamp(wanted, 0, std::max(0, hasScrollBar(sbVert) ? scrollLimit(sbVert) : 0));
    if (wanted == now)
        return;
    setScrollPos(sbVert, wanted);
    invalidate();
    updateWindow();
}

void CTerminalWindow::scroll(uint32_t code, int32_t position)
{
    const int32_t now = topLine();
    switch (code) {
    case sbLineUp: scrollTo(now - 1); break;
    case sbLineDown: scrollTo(now + 1); break;
    case sbPageUp: scrollTo(now - pageLines); break;
    case sbPageDown: scrollTo(now + pageLines); break;
    case sbThumbTrack: scrollTo(position); break;
    case sbTop: scrollTo(0); break;
    case sbBottom: scrollTo(hasScrollBar(sbVert) ? scrollLimit(sbVert) : 0); break;
    default: break;
    }
}

void CTerminalWindow::OnVScroll(uint32_t code, int32_t position) { scroll(code, position); }

bool CTerminalWindow::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    if (isModifierKeyDown(vkControl) && !isModifierKeyDown(vkMenu) && key >= 'A' && key <= 'Z')
        return OnChar(key - 'A' + 1, 1, 0);
    switch (key) {
    case vkUp:
        if (isModifierKeyDown(vkMenu))
            return false;
        scroll(sbLineUp, 0);
        return true;
    case vkDown:
        if (isModifierKeyDown(vkMenu))
            return false;
        scroll(sbLineDown, 0);
        return true;
    case vkPrior: scroll(sbPageUp, 0); return true;
    case vkNext: scroll(sbPageDown, 0); return true;
    case vkEnd: scroll(sbTop, 0); return true;
    case vkHome: scroll(sbBottom, 0); return true;
    default: return false;
    }
}

bool CTerminalWindow::OnChar(uint32_t character, uint32_t, uint32_t)
{
    switch (character) {
    case 1:
        if (ring.canSelectAll())
            selectAll();
        return true;
    case 3: copy(); return true;
    case 22: paste(); return true;
    case 9: return false; // the dialog's focus order
    default:
        if (!lineInputOn)
            typed(static_cast<unsigned char>(character));
        return true;
    }
}

gtextPosition CTerminalWindow::positionAt(gpoint at) const
{
    const int32_t x = at.x - edge - margin;
    const int32_t column = x < 0 ? -1 : x / columnWidth;
    const int32_t y = at.y - edge;
    const int32_t row = y < 0 ? -1 : y / rowHeight;
    return {column, row + topLine()};
}

void CTerminalWindow::OnLButtonDown(uint32_t flags, gpoint at)
{
    if (!hasFocus())
        setFocus();
    const gtextPosition p = positionAt(at);
    if (p.line < 0 || p.line >= ring.count())
        return;
    dragging = true;
    autoScrolling = false;
    ring.mouseDown(p, (flags & mkShift) != 0);
    updateWindow();
}

void CTerminalWindow::OnLButtonDblClk(uint32_t flags, gpoint at)
{
    const gtextPosition p = positionAt(at);
    if (p.line < 0 || p.line >= ring.count())
        return;
    ring.mouseDown(p, (flags & mkShift) != 0);
    ring.doubleClick();
    dragging = true;
    updateWindow();
}

void CTerminalWindow::OnLButtonUp(uint32_t, gpoint)
{
    killTimer(autoScrollTimer);
    dragging = false;
    autoScrolling = false;
}

void CTerminalWindow::OnMouseMove(uint32_t flags, gpoint at)
{
    if (!dragging || !(flags & mkLButton))
        return;
    lastMouse = at;
    trackSelection(at, false);
}

void CTerminalWindow::trackSelection(gpoint at, bool fromTimer)
{
    if (!dragging) {
        killTimer(autoScrollTimer);
        autoScrolling = false;
        return;
    }
    const int32_t lastRow = std::max(0, (clientRect().height() - 2 * edge) / rowHeight - 1);
    int32_t row = at.y < edge ? -1 : (at.y - edge) / rowHeight;
    const bool outside = row < 0 || row > lastRow;
    if (!fromTimer && autoScrolling && outside)
        return;
    const int32_t limit = hasScrollBar(sbVert) ? scrollLimit(sbVert) : 0;
    const int32_t now = topLine();
    if ((row < 0 && now > 0) || (row > lastRow && now < limit)) {
        scrollTo(now + (row < 0 ? -1 : 1));
        autoScrolling = true;
    }
    row = std::clamp(row, 0, lastRow);
    const int32_t x = at.x - edge - margin;
    ring.mouseDrag({x < 0 ? -1 : x / columnWidth, row + topLine()});
    updateWindow();
    if (outside)
        setTimer(autoScrollTimer, autoScrollInterval);
}

void CTerminalWindow::OnContextMenu(gpoint screenAt)
{
    if (!hasFocus())
        setFocus();
    if (screenAt.x == -1 && screenAt.y == -1) {
        // From the keyboard: at the client's corner.
        const grect w = windowRect();
        screenAt = {w.left + 5, w.top + 5};
    }
    gmenu menu(this);
    menu.appendItem(idEditCopy, gstr("Co&pier"));
    menu.appendItem(idEditPaste, gstr("Coll&er"));
    menu.appendSeparator();
    menu.appendItem(idEditSelectAll, gstr(utf8ToCp1252("Sélectionner &tout").c_str()));
    menu.update();
    menu.popup(screenAt);
}

void CTerminalWindow::drawLine(gdeviceContext& dc, int32_t index, int32_t y, int32_t right)
{
    const bool history = index < ring.count() - screenLines;
    const gcolour back = dc.systemColour(history ? gsystemColour::buttonFace : gsystemColour::window);
    const gcolour text = dc.systemColour(gsystemColour::windowText);
    const gcolour selBack = dc.systemColour(gsystemColour::highlight);
    const gcolour selText = dc.systemColour(gsystemColour::highlightText);
    const gstr line = ring.line(index);

    gtextPosition start;
    gtextPosition end;
    ring.getSelection(start, end);
    int32_t from = 0;
    int32_t to = 0;
    if (!(start == end) && index >= start.line && index <= end.line) {
        from = index == start.line ? std::min(start.column, line.length) : 0;
        to = index == end.line ? std::min(end.column, line.length) : line.length;
        to = std::max(from, to);
    }
    const int32_t left = edge;
    dc.fillSolidRect({left, y, left + margin, y + rowHeight}, from == 0 && to > 0 ? selBack : back);
    auto run = [&](int32_t a, int32_t b, gcolour fore, gcolour behind) {
        if (b <= a)
            return;
        const int32_t x = left + margin + a * columnWidth;
        dc.fillSolidRect({x, y, x + (b - a) * columnWidth, y + rowHeight}, behind);
        dc.setTextColour(fore);
        textInCells(dc, x, y, line.c_str() + a, b - a, columnWidth);
    };
    run(0, from, text, back);
    run(from, to, selText, selBack);
    run(to, line.length, text, back);
    const int32_t after = left + margin + line.length * columnWidth;
    if (after < right)
        dc.fillSolidRect({after, y, right, y + rowHeight}, back);
}

void CTerminalWindow::OnPaint(gdeviceContext& dc, const grect&)
{
    grect client = clientRect();
    grect frame = client;
    dc.drawEdge(frame, edgeSunken, bfRect);
    const grect inner{client.left + edge, client.top + edge, client.right - edge, client.bottom - edge};
    dc.intersectClipRect(inner);
    const gfontObject* old = dc.selectFont(&font);
    dc.setBackgroundMode(gbackgroundMode::opaque);
    const int32_t first = topLine();
    int32_t y = inner.top;
    for (int32_t index = first; y < inner.bottom; ++index, y += rowHeight) {
        if (index >= ring.count()) {
            dc.fillSystemRect({inner.left, y, inner.right, inner.bottom}, gsystemColour::window);
            break;
        }
        drawLine(dc, index, y, inner.right);
    }
    drawCaret(dc);
    dc.selectFont(old);
}
