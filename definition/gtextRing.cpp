/*
 * Keeps the latest lines of a terminal in a fixed ring, with the selection made on them. Received
 * bytes pass through receive, which recognises the line ends of the terminal's mode, and then
 * through add to addChar; typed characters go to the terminal and, with echo on, straight to add.
 * When the ring is full a new line takes the slot of the oldest, and the scrolled counts tell the
 * caller how often that happened. Line numbers run from the oldest line held, so such a drop
 * renumbers the rest.
 */
#include "definition/gtextRing.h"

#include <algorithm>
#include <utility>

#include "platform/charclass.h"

namespace {
constexpr unsigned char cr = 13;
constexpr unsigned char lf = 10;
constexpr int32_t modeCR = 1;
constexpr int32_t modeLF = 2;
constexpr int32_t modeCRLF = 3;

bool isLineMode(int32_t mode) { return mode == modeCR || mode == modeLF || mode == modeCRLF; }
}

// At least one line, since addChar divides by the capacity and needs a slot to write to.
gtextRing::gtextRing(int32_t capacity, gterminalPort* terminal)
    : lines(static_cast<size_t>(std::max(capacity, 1))), terminal(terminal)
{}

gstr gtextRing::line(int32_t i) const
{
    if (i < 0 || i >= lineCount)
        return gstr("");
    const textLine& l = lines[slotOf(i)];
    return gstr(l.bytes.data(), l.length);
}

int32_t gtextRing::lineLength(int32_t i) const { return i < 0 || i >= lineCount ? 0 : lines[slotOf(i)].length; }

// Only lines the ring holds: a gesture on an empty ring has nothing to redraw.
void gtextRing::redraw(int32_t line, int32_t column) const
{
    if (view && line >= 0 && line < lineCount)
        view->invalidateLine(line, column);
}

// Changes the last line if it can, else starts a new one. Returns 1 when that dropped the oldest
// line, else 0.
int gtextRing::addChar(int32_t c)
{
    if (lineCount > 0) {
        const int32_t last = lineCount - 1;
        textLine& l = lines[slotOf(last)];
        const int32_t n = l.length;
        if (c == backspace) {
            // A backspace stops at the start of the line; it does not join it to the one before.
            if (n == 0) {
                redraw(last, wholeLine);
                return 0;
            }
            l.length = n - 1;
            // Selection ends that sat at the end of the line move back with it, or they would
            // point past the text.
            const gtextPosition lineEnd{n, last};
            if (selStart == lineEnd)
                selStart.column = n - 1;
            if (selEnd == lineEnd)
                selEnd.column = n - 1;
            redraw(last, n - 1);
            return 0;
        }
        // A character that finds the line full falls through and becomes the first of a new line.
        if (c != newLine && n < lineWidth) {
            l.bytes[n] = static_cast<char>(c);
            l.length = n + 1;
            redraw(last, n);
            return 0;
        }
    }
    int dropped = 0;
    int32_t slot;
    if (lineCount < capacity()) {
        slot = lineCount++;
    } else {
        // The oldest line's slot is reused and first moves on, so the reused slot now counts as
        // the last line.
        slot = first;
        first = (first + 1) % capacity();
        dropped = 1;
    }
    textLine& fresh = lines[slot];
    if (c == newLine) {
        fresh.length = 0;
    } else if (c != backspace) {
        // A backspace only gets here on an empty ring, whose first slot is still empty.
        fresh.bytes[0] = static_cast<char>(c);
        fresh.length = 1;
        redraw(lineCount - 1, 0);
    }
    return dropped;
}

// Adds to scrolled without resetting it, so one count can run over a whole batch.
void gtextRing::add(int32_t c, int32_t& scrolled)
{
    if (addChar(c))
        ++scrolled;
}

void gtextRing::receive(unsigned char b, int32_t mode, int32_t& scrolled)
{
    switch (mode) {
    case modeCR: add(b == cr ? newLine : b, scrolled); return;
    case modeLF: add(b == lf ? newLine : b, scrolled); return;
    default: break;
    }
    // Only CR LF mode gets here. A CR is held until the next byte, even across reads, because it
    // may be half of a line end. CR CR LF gives the first CR as a character, then a new line.
    if (crPending) {
        crPending = 0;
        if (b == lf) {
            add(newLine, scrolled);
            return;
        }
        add(cr, scrolled);
    }
    if (b == cr)
        crPending = 1;
    else
        add(b, scrolled);
}

// Returns 1 if any byte was taken. In a mode that is none of the three, nothing is read from the
// terminal.
int gtextRing::readInput(int32_t& scrolled)
{
    if (!terminal)
        return 0;
    const int32_t mode = terminal->lineTermination();
    if (!isLineMode(mode))
        return 0;
    unsigned char buffer[256];
    int32_t total = 0;
    // The limit bounds one call, so a terminal that keeps sending cannot hold the caller here.
    while (total < readLimit) {
        const int32_t n = terminal->readReady(buffer, std::min<int32_t>(sizeof buffer, readLimit - total));
        if (n <= 0)
            break;
        for (int32_t i = 0; i < n; ++i)
            receive(buffer[i], mode, scrolled);
        total += n;
    }
    return total > 0 ? 1 : 0;
}

int gtextRing::typeChar(unsigned char c, int32_t& scrolled)
{
    // What has already arrived is shown first, ahead of the echo of this character.
    if (echo)
        readInput(scrolled);
    int32_t shown = c;
    if (c == cr) {
        // Return sends the line end of the terminal's mode, while the echo shows a plain new line
        // whatever the mode.
        const int32_t mode = terminal ? terminal->lineTermination() : 0;
        if (terminal && mode == modeCR)
            terminal->write("\r", 1);
        else if (terminal && mode == modeLF)
            terminal->write("\n", 1);
        else if (terminal && mode == modeCRLF)
            terminal->write("\r\n", 2);
        shown = newLine;
    } else if (terminal) {
        const char byte = static_cast<char>(c);
        terminal->write(&byte, 1);
    }
    if (echo)
        add(shown, scrolled);
    return echo;
}

int gtextRing::typeText(const gstr& text, int32_t& scrolled)
{
    if (text.length <= 0)
        return 0;
    for (int32_t i = 0; i < text.length; ++i)
        typeChar(text.at(i), scrolled);
    return echo;
}

void gtextRing::selectAll()
{
    selStart = {0, 0};
    selEnd = lineCount > 0 ? gtextPosition{lineLength(lineCount - 1), lineCount - 1} : gtextPosition{0, 0};
    anchorLine = -1;
}

bool gtextRing::canSelectAll() const
{
    if (lineCount == 0)
        return false;
    const gtextPosition end{lineLength(lineCount - 1), lineCount - 1};
    return !(selStart == gtextPosition{0, 0} && selEnd == end);
}

// Above the first line becomes the very start, below the last line the end of the text; otherwise
// only the column is limited.
gtextPosition gtextRing::clamp(gtextPosition at) const
{
    if (lineCount == 0 || at.line < 0)
        return {0, 0};
    if (at.line >= lineCount)
        return {lineLength(lineCount - 1), lineCount - 1};
    at.column = std::clamp(at.column, 0, lineLength(at.line));
    return at;
}

void gtextRing::redrawSelection() const
{
    if (selStart == selEnd)
        return;
    const int32_t from = std::min(selStart.line, selEnd.line);
    const int32_t to = std::max(selStart.line, selEnd.line);
    for (int32_t i = from; i <= to; ++i)
        redraw(i, wholeLine);
}

void gtextRing::mouseDown(gtextPosition at, bool extend)
{
    // The old selection is redrawn before it changes, to erase its highlight; the new one is
    // redrawn after.
    redrawSelection();
    at = clamp(at);
    anchorLine = -1;
    if (!extend) {
        selStart = selEnd = at;
        return;
    }
    // Extending from an empty selection starts at this point; otherwise selStart stays as the
    // fixed end.
    if (selStart == selEnd)
        selStart = at;
    selEnd = at;
    redrawSelection();
}

void gtextRing::mouseDrag(gtextPosition at)
{
    if (lineCount == 0)
        return;
    redrawSelection();
    if (anchorLine < 0) {
        selEnd = clamp(at);
    } else {
        const int32_t endLine = std::clamp(at.line, 0, lineCount - 1);
        selEnd.line = endLine;
        selStart.line = std::clamp(anchorLine, 0, lineCount - 1);
        if (endLine >= selStart.line) {
            selStart.column = 0;
            selEnd.column = lineLength(endLine);
        } else {
            selStart.column = lineLength(selStart.line);
            selEnd.column = 0;
        }
    }
    redrawSelection();
}

// Takes the line from selStart, so the mouseDown that places it has to come first.
void gtextRing::doubleClick()
{
    redrawSelection();
    const int32_t at = lineCount > 0 ? std::clamp(selStart.line, 0, lineCount - 1) : 0;
    selStart = {0, at};
    selEnd = {lineLength(at), at};
    anchorLine = at;
    redraw(at, wholeLine);
}

// The stored ends keep the direction of the drag; here they come out in text order. An empty
// selection gives 0, 0 twice, wherever it stood.
void gtextRing::getSelection(gtextPosition& start, gtextPosition& end) const
{
    if (selStart == selEnd) {
        start = end = {0, 0};
        return;
    }
    start = selStart;
    end = selEnd;
    if (end.line < start.line || (end.line == start.line && end.column < start.column))
        std::swap(start, end);
}

gstr gtextRing::getSelectedText(const gstr& separator) const
{
    gtextPosition start;
    gtextPosition end;
    getSelection(start, end);
    gstr text("");
    if (lineCount == 0 || start == end)
        return text;
    const int32_t last = std::min(end.line, lineCount - 1);
    auto appendPart = [&](int32_t lineIndex, int32_t from, int32_t to) {
        const int32_t length = lineLength(lineIndex);
        // Callers pass lineWidth to mean the rest of the line; the clamp cuts it to the real
        // length.
        from = std::clamp(from, 0, length);
        to = std::clamp(to, 0, length);
        const textLine& l = lines[slotOf(lineIndex)];
        for (int32_t i = from; i < to; ++i) {
            const auto b = static_cast<unsigned char>(l.bytes[i]);
            // Unprintable bytes are copied as dots, so the text keeps one character per byte.
            text.appendCharacter(asciiIsPrint(b) ? static_cast<char>(b) : '.');
        }
    };
    if (start.line == last) {
        appendPart(start.line, start.column, end.line == last ? end.column : lineWidth);
        return text;
    }
    // The separator goes between lines, not after the last: from column 1 of "abc" to column 2 of
    // "de" gives "bc", the separator, "de".
    appendPart(start.line, start.column, lineWidth);
    text.append(separator);
    for (int32_t i = start.line + 1; i < last; ++i) {
        appendPart(i, 0, lineWidth);
        text.append(separator);
    }
    appendPart(last, 0, end.line == last ? end.column : lineWidth);
    return text;
}
