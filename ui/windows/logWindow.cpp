/*
 * Keeps the newest journal lines in a ring and paints them in a scrolling window, while entries
 * may arrive from other threads. postLogWindowText passes an entry to queueLine, which stores it
 * under waitingLock and posts one wake-up; the window's thread then swaps out the waiting lines
 * and hands them to addLines, which fills the ring and brings the newest line into view. Apart
 * from waiting and wakePosted the window's state has no lock, so it belongs to the user-interface
 * thread. OnCreate measures the fonts and sizes the ring; until then capacity is 0 and no line is
 * added or drawn.
 */
#include "ui/windows/logWindow.h"

#include <algorithm>
#include <array>

#include "base/gdateTime.h"
#include "base/gsettings.h"
#include "base/gwindowMessages.h"
#include "base/plog.h"
#include "platform/messagebox.h"
#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
#include "ui/windows/mainFrame.h"

namespace {
const char logWindowClass[] = "MORVIK_LogWindow";

constexpr uint32_t showTimer = timerLogShow; // the end of the frame that showed lines last
constexpr int32_t leftMargin = 2;            // before the date column
constexpr int32_t widthMargin = 4;           // added to a line's width

// The message colour of each entry kind; 0 keeps the window text colour. Kind 0's colour is the
// window text colour the first log window found.
std::array<gcolour, plogKindCount> kindColours = {
    0,
    paletteRelative | rgbColour(255, 0, 0),
    paletteRelative | rgbColour(0, 153, 0),
    paletteRelative | rgbColour(255, 153, 0),
    0,
    paletteRelative | rgbColour(255, 0, 0),
    paletteRelative | rgbColour(0, 153, 0),
    paletteRelative | rgbColour(0, 0, 255),
    paletteRelative | rgbColour(255, 0, 0),
    paletteRelative | rgbColour(0, 153, 0),
    paletteRelative | rgbColour(0, 0, 255),
    paletteRelative | rgbColour(0, 204, 204),
    paletteRelative | rgbColour(255, 0, 255),
    paletteRelative | rgbColour(255, 153, 0),
};

// kindColour uses the result as an array index, so plogKindOf must bring every number to a kind
// below plogKindCount.
int32_t knownKind(int32_t kind) { return plogKindNumber(plogKindOf(kind)); }

const char* registeredClass()
{
    if (!findWindowClass(logWindowClass)) {
        gwindowClassInfo info;
        info.name = logWindowClass;
        info.arrowCursor = true;
        registerWindowClass(info); // no background: the window erases its own
    }
    return logWindowClass;
}

// The journal's entries and notices, on their way to the main frame.
class journalDisplay : public plogDisplay {
public:
    // The kind travels in the window message as its number.
    void postLogWindowText(const gstr& text, plogKind kind) override { ::postLogWindowText(text, plogKindNumber(kind)); }
    void postInformationBox(const gstr& text) override
    {
        // The box is posted rather than shown here, so the journal's thread does not wait for the
        // operator.
        postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | messageStyle::iconInformation,
                         std::make_unique<gpayload<gstr>>(text));
    }
};

// A measuring context with the default GUI font, or its bold form.
gsize measure(const gfontObject& font, const char* text, int32_t length)
{
    // One context serves every measurement and is never freed. Nothing locks it, so only one
    // thread at a time may measure.
    static gimageContext* context = new gimageContext(1, 1);
    const gfontObject* old = context->dc().selectFont(&font);
    gsize size = context->dc().textExtent(text, length);
    context->dc().selectFont(old);
    return size;
}
}

void postLogWindowText(const gstr& text, int32_t kind)
{
    // Held until the line is queued, so that a frame unregistered under the same lock cannot go
    // away between the look-up and the use. queueLine takes waitingLock inside this one; taking
    // the two in the other order elsewhere could deadlock.
    std::lock_guard<std::mutex> hold(gmainWindowLock);
    CMainFrame* frame = CMainFrame::getMainFrame();
    if (!frame)
        return;
    frame->logWindow().queueLine(text, kind);
}

plogDisplay& logWindowDisplay()
{
    static journalDisplay display;
    return display;
}

namespace {
constexpr const gsetting& logWindowSize = setting(gsettingPlace::profile, "LogWindowSize");
// Stops the build when the header's constants and the setting's own definition drift apart.
static_assert(logWindowSize.defaultValue == defaultLogWindowSize && logWindowSize.bounds.highest == mostLogWindowLines);
}

int32_t logWindowSizeSetting() { return readSetting(logWindowSize); }

CLogWindow::CLogWindow()
{
    boldFont.defaultGui = true;
    boldFont.weight = 800;
    // The table is shared by all log windows, and each one constructed writes this entry again
    // with the text colour of that moment.
    kindColours[plogKindNumber(plogKind::ordinary)] = paletteRelative | gqtLayer::systemColour(gsystemColour::windowText);
}

CLogWindow::~CLogWindow() = default;

gcolour CLogWindow::kindColour(int32_t kind) { return kindColours[static_cast<size_t>(knownKind(kind))]; }

bool CLogWindow::kindIsBold(int32_t kind)
{
    const plogKind known = plogKindOf(kind);
    return known == plogKind::alarmEntered || known == plogKind::fault || known == plogKind::registerError;
}

bool CLogWindow::create(gwindow* parent, uint32_t id)
{
    return gwindow::create(registeredClass(), gstr(""), wsChild | wsVisible, {}, parent, id);
}

int CLogWindow::OnCreate()
{
    // Each character of the date column advances as far as the same character of the widest
    // date and time does, so the columns line up whatever the digits.
    gstr sample = dateTimeSampleText(0);
    sample.append(" - ");
    dateChars = sample.length;
    advances.assign(static_cast<size_t>(dateChars), 0);
    int32_t before = 0;
    // Measures ever longer beginnings of the sample and keeps the differences: extents of 7, 14
    // and 18 pixels give advances of 7, 7 and 4.
    for (int32_t k = 1; k <= dateChars; ++k) {
        int32_t extent = measure(*defaultGuiFont(), sample.c_str(), k).cx;
        advances[static_cast<size_t>(k) - 1] = extent - before;
        before = extent;
    }
    gsize whole = measure(*defaultGuiFont(), sample.c_str(), sample.length);
    dateWidth = whole.cx;
    // At least 1, because painting and the scroll bars divide by it.
    rowHeight = std::max(1, whole.cy);
    capacity = logWindowSizeSetting();
    ring.clear();
    ring.resize(static_cast<size_t>(capacity));
    // head is the slot the next line takes; the count slots before it, wrapping around, hold the
    // lines from oldest to newest.
    head = 0;
    count = 0;
    return 0;
}

int32_t CLogWindow::messageWidth(const gstr& message, int32_t kind) const
{
    const gfontObject& font = kindIsBold(kind) ? boldFont : *defaultGuiFont();
    return measure(font, message.c_str(), message.length).cx;
}

std::unique_ptr<glogWindowLine> CLogWindow::makeLine(const gstr& text, int32_t kind) const
{
    auto line = std::make_unique<glogWindowLine>();
    // The split goes by length alone. A text shorter than the date column lands there whole and
    // leaves the message empty.
    int32_t split = std::min(text.length, dateChars);
    line->dateColumn = gstr(text.c_str(), split);
    line->message = gstr(text.c_str() + split, text.length - split);
    line->kind = knownKind(kind);
    // Measured once here, so updateScrollBars can compare widths without measuring again.
    line->width = dateWidth + messageWidth(line->message, line->kind) + widthMargin;
    return line;
}

const glogWindowLine& CLogWindow::line(int32_t index) const
{
    // Adding twice the capacity keeps the left side of % from going negative. In a full ring of
    // 100 with head 3, index 0 gives (3 - 100 + 0 + 200) % 100 = 3, the oldest line. The index
    // must lie within 0 to count - 1, since an unused slot holds a null pointer.
    int32_t at = (head - count + index + 2 * capacity) % capacity;
    return *ring[static_cast<size_t>(at)];
}

void CLogWindow::addLine(const gstr& text, int32_t kind)
{
    // This bypasses the waiting lines, so the line can show ahead of entries queued earlier.
    std::deque<waitingLine> one;
    one.push_back({text, kind});
    addLines(one);
}

void CLogWindow::addLines(const std::deque<waitingLine>& lines)
{
    if (capacity <= 0 || lines.empty())
        return;
    // Needed to tell how many lines fell off the top: with 98 lines in a ring of 100, a batch of 5
    // gives 98 + 5 - 100 = 3 lost.
    const int32_t oldCount = count;
    // Of a batch larger than the ring only the newest lines stay: the others are not measured.
    const size_t total = lines.size();
    const size_t first = total > static_cast<size_t>(capacity) ? total - static_cast<size_t>(capacity) : 0;
    for (size_t k = first; k < total; ++k) {
        // In a full ring head is the oldest line's slot, and the assignment frees that line.
        ring[static_cast<size_t>(head)] = makeLine(lines[k].text, lines[k].kind);
        if (count < capacity)
            ++count;
        head = (head + 1) % capacity;
    }
    // Lines the ring lost at its top: what was shown moved that far up in the ring.
    const int32_t lost = oldCount + static_cast<int32_t>(total) - count;
    // Read before updateScrollBars, which can change the bar this position belongs to.
    int32_t before = hasScrollBar(sbVert) ? scrollPos(sbVert) : 0;
    updateScrollBars(true);
    if (hasScrollBar(sbHorz) && scrollPos(sbHorz) != 0) {
        scrollWindow(scrollPos(sbHorz), 0);
        setScrollPos(sbHorz, 0);
    }
    // The newest line comes into view at the bottom.
    int32_t shift = lost;
    if (hasScrollBar(sbVert)) {
        int32_t limit = scrollLimit(sbVert);
        // Counted in rows: if 3 lines were lost and the view stood at 40 with the limit now 80,
        // the pixels move up by 3 + 80 - 40 = 43 rows.
        shift += limit - before;
        if (scrollPos(sbVert) != limit)
            setScrollPos(sbVert, limit);
    } else if (lost > 0) {
        // Every line moved up, and the window's pixels below the lines must stay where they are.
        shift = 0;
        grect shown{0, 0, clientRect().width(), count * rowHeight};
        invalidate(&shown);
    }
    if (shift > 0) {
        scrollWindow(0, -shift * rowHeight);
    } else if (count > oldCount) {
        // Without scrolling, the new rows are marked for painting: 2 lines added to 5 with rows of
        // 16 pixels cover 80 to 112.
        int32_t top = oldCount * rowHeight - (hasScrollBar(sbVert) ? scrollPos(sbVert) * rowHeight : 0);
        grect fresh{0, top, clientRect().width(), top + (count - oldCount) * rowHeight};
        invalidate(&fresh);
    }
}

void CLogWindow::queueLine(const gstr& text, int32_t kind)
{
    std::lock_guard<std::mutex> hold(waitingLock);
    waiting.push_back({text, kind});
    if (waiting.size() > static_cast<size_t>(mostLogWindowLines))
        waiting.pop_front();
    // One wake-up serves all the lines that gather before it is handled. A post that reports
    // failure leaves the flag false, so the next line tries again.
    if (!wakePosted)
        wakePosted = postWindowMessage(handle(), msgLogWindowText);
}

void CLogWindow::showWaitingLinesPaced()
{
    if (showTimerSet)
        return;
    // While the timer runs wakePosted stays true, so lines arriving meanwhile join the queue
    // without posting.
    if (uint32_t wait = pacer.wait()) {
        setTimer(showTimer, wait);
        showTimerSet = true;
        return;
    }
    showWaitingLines();
}

void CLogWindow::showWaitingLines()
{
    std::deque<waitingLine> taken;
    {
        // The swap keeps the lock short, so writers do not wait for measuring. The flag is cleared
        // under the same lock: a line queued afterwards posts a new wake-up and cannot be left
        // stranded.
        std::lock_guard<std::mutex> hold(waitingLock);
        taken.swap(waiting);
        wakePosted = false;
    }
    pacer.shown();
    addLines(taken);
}

void CLogWindow::OnTimer(uint32_t timerId)
{
    if (timerId != showTimer)
        return;
    // Ended at its first tick, since each timer serves a single showing.
    killTimer(showTimer);
    showTimerSet = false;
    showWaitingLines();
}

void CLogWindow::setCapacity(int32_t n)
{
    n = std::clamp(n, int32_t{1}, mostLogWindowLines);
    // Before OnCreate has sized the ring, neither the ring nor the stored setting changes.
    if (n == capacity || capacity <= 0)
        return;
    writeSetting(logWindowSize, n);
    int32_t keep = std::min(count, n);
    std::vector<std::unique_ptr<glogWindowLine>> fresh(static_cast<size_t>(n));
    // Moves the newest lines to the front of the new ring, oldest first. Going from a full 100 to
    // 50 with head 3, slots 53 to 99 and then 0 to 2 are taken.
    for (int32_t k = 0; k < keep; ++k)
        fresh[static_cast<size_t>(k)] = std::move(ring[static_cast<size_t>((head - keep + k + capacity) % capacity)]);
    bool vertical = hasScrollBar(sbVert);
    int32_t position = scrollPos(sbVert);
    // Follows the lines left out at the top, so the same line stays first in view: position 60
    // becomes 10 when 100 lines shrink to 50.
    if (vertical && n < count)
        position = std::max(0, position - (count - n));
    ring = std::move(fresh);
    capacity = n;
    count = keep;
    // A full ring overwrites its oldest line next, at slot 0; otherwise the first free slot is
    // next.
    head = keep == n ? 0 : keep;
    updateScrollBars(false);
    if (hasScrollBar(sbVert))
        setScrollPos(sbVert, std::min(position, scrollLimit(sbVert)));
    invalidate();
    updateWindow();
}

void CLogWindow::updateScrollBars(bool)
{
    // Showing or hiding a bar can resize the client area and lead through OnSize back here; the
    // flag stops that nested call.
    if (updatingBars || !exists())
        return;
    updatingBars = true;
    grect client = clientRect();
    // The bars now shown are added back, so the choice below starts from the whole area and does
    // not depend on the present state.
    int32_t w = client.width() + (hasScrollBar(sbVert) ? scrollBarSize(sbVert) : 0);
    int32_t h = client.height() + (hasScrollBar(sbHorz) ? scrollBarSize(sbHorz) : 0);
    int32_t contentHeight = count * rowHeight;
    contentWidth = 0;
    // Going through the whole ring lets the width shrink again once the widest line is gone.
    for (const auto& l : ring)
        if (l)
            contentWidth = std::max(contentWidth, l->width);
    bool horizontal = w < contentWidth;
    if (horizontal)
        h -= scrollBarSize(sbHorz);
    bool vertical = h < contentHeight;
    if (vertical) {
        w -= scrollBarSize(sbVert);
        // The vertical bar's own width can make the horizontal one necessary. In an area of 300 by
        // 160 with bars of 16 pixels, content of 290 by 170 first needs only the vertical bar, but
        // the 284 pixels left are then too narrow.
        if (!horizontal && w < contentWidth) {
            horizontal = true;
            h -= scrollBarSize(sbHorz);
        }
    }
    gscrollInfo hi = scrollInfo(sbHorz);
    gscrollInfo vi = scrollInfo(sbVert);
    // The horizontal bar counts pixels and the vertical one lines, so only vertical positions are
    // multiplied by rowHeight elsewhere.
    if (horizontal)
        hi.min = 0, hi.max = contentWidth - 1, hi.page = static_cast<uint32_t>(std::max(0, w));
    else
        hi.min = 0, hi.max = 0, hi.page = 0;
    if (vertical)
        vi.min = 0, vi.max = count - 1, vi.page = static_cast<uint32_t>(std::max(0, h / rowHeight));
    else
        vi.min = 0, vi.max = 0, vi.page = 0;
    horzPageStep = std::max(1, static_cast<int32_t>(hi.page / 2));
    // One line less than a page, so that a line of the previous view stays visible.
    vertPageStep = std::max(1, static_cast<int32_t>(vi.page) - 1);
    setScrollInfo(sbHorz, hi);
    setScrollInfo(sbVert, vi);
    updatingBars = false;
}

void CLogWindow::scroll(int bar, uint32_t code, int32_t position)
{
    gscrollInfo info = scrollInfo(bar);
    int32_t step = bar == sbVert ? 1 : rowHeight;
    int32_t page = bar == sbVert ? vertPageStep : horzPageStep;
    int32_t now = info.pos;
    int32_t wanted;
    switch (code) {
    case sbLineUp: wanted = now - step; break;
    case sbLineDown: wanted = now + step; break;
    case sbPageUp: wanted = now - page; break;
    case sbPageDown: wanted = now + page; break;
    case sbThumbTrack: wanted = position; break;
    // Other codes leave the view where it is.
    default: return;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    wanted = std::clamp(wanted, info.min, std::max(info.min, scrollLimit(bar)));
    if (wanted == now)
        return;
    if (bar == sbVert)
        scrollWindow(0, (now - wanted) * rowHeight);
    else
        scrollWindow(now - wanted, 0);
    setScrollPos(bar, wanted);
    updateWindow();
}

void CLogWindow::OnHScroll(uint32_t code, int32_t position) { scroll(sbHorz, code, position); }

void CLogWindow::OnVScroll(uint32_t code, int32_t position) { scroll(sbVert, code, position); }

void CLogWindow::OnSize(uint32_t, int32_t, int32_t) { updateScrollBars(true); }

void CLogWindow::eraseBackground(gdeviceContext& dc, const grect& area)
{
    // The lines the ring can hold have the window's colour, a line in the text colour marks
    // their end and a half-tone fills what lies beyond.
    int32_t b = capacity * rowHeight + 2;
    if (area.top < b)
        dc.fillSystemRect({area.left, area.top, area.right, std::min(area.bottom, b)}, gsystemColour::window);
    if (area.top <= b && area.bottom > b)
        dc.fillSystemRect({area.left, b, area.right, b + 1}, gsystemColour::windowText);
    if (area.bottom > b + 1) {
        int shift = (hasScrollBar(sbHorz) ? scrollPos(sbHorz) : 0) % 8;
        gbrushObject halftone;
        halftone.kind = gbrushKind::pattern;
        for (int row = 0; row < 8; ++row) {
            uint8_t bits = (row % 2) ? 0x55 : 0xAA;
            // Rotates the row by the scroll position modulo 8 to keep the half-tone in step with
            // pixels moved sideways; a shift of 1 turns 0xAA into 0x55.
            halftone.pattern[row] = static_cast<uint8_t>((bits >> shift) | (bits << (8 - shift)));
        }
        gcolour text = dc.setTextColour(dc.systemColour(gsystemColour::windowText));
        gcolour back = dc.setBackgroundColour(dc.systemColour(gsystemColour::window));
        dc.fillRect({area.left, std::max(area.top, b + 1), area.right, area.bottom}, halftone);
        dc.setTextColour(text);
        dc.setBackgroundColour(back);
    }
}

// The index is a slot of the ring, not a line number counted from the oldest as line() takes it.
void CLogWindow::drawLine(gdeviceContext& dc, int32_t index, int32_t y)
{
    const glogWindowLine* l = ring[static_cast<size_t>(index)].get();
    if (!l)
        return;
    dc.selectFont(defaultGuiFont());
    dc.setTextColour(dc.systemColour(gsystemColour::windowText));
    int32_t x = leftMargin;
    // Drawn one character at a time at the advances of the sample text, since drawing the string
    // whole would use each digit's own width.
    for (int32_t k = 0; k < l->dateColumn.length; ++k) {
        dc.extTextOut(x, y, 0, nullptr, l->dateColumn.c_str() + k, 1);
        x += k < static_cast<int32_t>(advances.size()) ? advances[static_cast<size_t>(k)] : 0;
    }
    x = leftMargin + dateWidth;
    if (kindIsBold(l->kind))
        dc.selectFont(&boldFont);
    // A colour of 0 leaves the window text colour selected above.
    if (gcolour c = kindColour(l->kind))
        dc.setTextColour(c);
    dc.extTextOut(x, y, 0, nullptr, l->message.c_str(), l->message.length);
}

void CLogWindow::OnPaint(gdeviceContext& dc, const grect& area)
{
    eraseBackground(dc, area);
    if (count == 0 || capacity <= 0)
        return;
    int32_t dx = hasScrollBar(sbHorz) ? scrollPos(sbHorz) : 0;
    int32_t dy = hasScrollBar(sbVert) ? scrollPos(sbVert) * rowHeight : 0;
    grect content{area.left + dx, std::max(0, area.top + dy), area.right + dx, area.bottom + dy};
    // With the view 320 pixels down and rows of 16, an area starting at 20 begins at content pixel
    // 340, which is in row 21.
    int32_t first = content.top / rowHeight;
    if (first >= count)
        return;
    // From here drawing uses content coordinates: row 21 at y = 336 lands at 16 in the window.
    gpoint origin = dc.setViewportOrigin(-dx, -dy);
    const gfontObject* font = dc.selectFont(defaultGuiFont());
    dc.setBackgroundMode(gbackgroundMode::transparent);
    int32_t y = first * rowHeight;
    int32_t index = (head - count + first + 2 * capacity) % capacity;
    while (y < content.bottom) {
        drawLine(dc, index, y);
        y += rowHeight;
        index = (index + 1) % capacity;
        // Reaching head means the newest line is drawn. The test follows the step because in a
        // full ring the oldest line sits at head itself, and testing first would end before that
        // line was drawn.
        if (index == head)
            break;
    }
    // The caller's font and origin go back, as the context is not this window's own.
    dc.selectFont(font);
    dc.setViewportOrigin(origin.x, origin.y);
}

int64_t CLogWindow::OnMessage(gwindowMessage& message)
{
    switch (message.message) {
    case msgLogWindowText: showWaitingLinesPaced(); return 0;
    case msgPaletteChanged:
        invalidate();
        // A non-zero wParam asks for painting at once instead of at the next paint message.
        if (message.wParam)
            updateWindow();
        return 0;
    default: return gwindow::OnMessage(message);
    }
}
