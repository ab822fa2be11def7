/*
 * Keeps the captured traffic of a port as a ring of lines, with the selection an operator makes in
 * it, and controls the way that commands wait on while the port is suspended. Trace entries are
 * composed as a dated header line plus a data line and posted through the window link; appendLines
 * moves the lines of an entry into the ring. Line numbers used by selection and copying count from
 * the oldest line held, not from the start of the ring's storage, so they shift when old lines are
 * overwritten. The ring must be allocated before lines can be appended.
 */
#include "drivers/jport.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "base/gdateTime.h"
#include "base/plog.h"
#include "stationobjects/gmessageElementList.h"
#include "stationobjects/gmatchRecord.h"
#include "stationobjects/gmessageElement.h"

namespace {
// How long the waiters released by one step may take to go through before the way closes.
constexpr uint32_t releaseWaitMs = 2000;
constexpr int stringSuspended = 59069;
constexpr int stringResumed = 59070;
}

jport::~jport() = default;

gstr& jport::formatData(gstr& out, const char* bytes, int32_t count) const
{
    return gcaptureLine::formatBytes(out, bytes, count, hexadecimal.load() != 0);
}

void jport::addData(gcaptureLine& line, const char* from, const char* to, int32_t kind) const
{
    line.addBytes(from, static_cast<int32_t>(to - from), kind, hexadecimal.load() != 0);
}

gstr jport::entryHeader(gstr& date)
{
    gstr header;
    // The time goes into the header text and the date into the caller's field, normally that of
    // the line itself, where copyLines finds it when dates are wanted.
    formatTimeOfDay(header, &date);
    header.append(" - ");
    return header;
}

void jport::postEntry(std::unique_ptr<gcaptureEntry> entry, int32_t lineCount) { windowLink.post(std::move(entry), lineCount); }

void jport::postTraceEntry(const char* data, int32_t dataLength, const gstr& label, int32_t labelKind)
{
    if (dataLength < 0 || label.length < 0)
        return;
    auto entry = std::make_unique<gcaptureEntry>(2);
    entry->lines[0].addPart(entryHeader(entry->lines[0].date), captureKind::header);
    entry->lines[0].addPart(label, labelKind);
    // The entry has two line slots, but without data bytes just the header counts, so no blank
    // line reaches the ring.
    int32_t lines = 1;
    if (dataLength > 0) {
        addData(entry->lines[1], data, data + dataLength, captureKind::data);
        lines = 2;
    }
    postEntry(std::move(entry), lines);
}

void jport::postMatchEntry(const char* data, const char* matchStart, const char* matchEnd, const gstr& label)
{
    auto entry = std::make_unique<gcaptureEntry>(2);
    entry->lines[0].addPart(entryHeader(entry->lines[0].date), captureKind::header);
    entry->lines[0].addPart(label, captureKind::label);
    if (data < matchStart)
        addData(entry->lines[1], data, matchStart, captureKind::data);
    addData(entry->lines[1], matchStart, matchEnd, captureKind::message);
    postEntry(std::move(entry), 2);
}

void jport::postSearchEntry(const char* data, const char* const p[4], bool hasPrefix, bool hasSuffix, const gstr& label)
{
    auto entry = std::make_unique<gcaptureEntry>(2);
    gstr header = entryHeader(entry->lines[0].date);
    header.append(label);
    entry->lines[0].addPart(std::move(header), captureKind::header);
    auto add = [&](const char* from, const char* to, int32_t kind) { addData(entry->lines[1], from, to, kind); };
    // p holds the bounds in order: prefix start, match start, match end, suffix end. Without a
    // prefix p[0] is not read and the plain data runs up to p[1]; without a suffix p[3] is not
    // read.
    const char* prefixEnd = hasPrefix ? p[0] : p[1];
    if (data < prefixEnd)
        add(data, prefixEnd, captureKind::data);
    if (hasPrefix)
        add(p[0], p[1], captureKind::around);
    add(p[1], p[2], captureKind::matched);
    if (hasSuffix)
        add(p[2], p[3], captureKind::around);
    postEntry(std::move(entry), 2);
}

void jport::postElementsEntry(const gmatchRecord& match, const gstr& label, bool separateLabel, int32_t labelKind)
{
    auto entry = std::make_unique<gcaptureEntry>(2);
    if (separateLabel) {
        entry->lines[0].addPart(entryHeader(entry->lines[0].date), captureKind::header);
        entry->lines[0].addPart(label, labelKind);
    } else {
        gstr header = entryHeader(entry->lines[0].date);
        header.append(label);
        entry->lines[0].addPart(std::move(header), captureKind::header);
    }
    auto add = [&](const char* from, const char* to, int32_t kind) { addData(entry->lines[1], from, to, kind); };
    const char* matchStart = match.positions.empty() ? nullptr : match.positions[0];
    if (matchStart && match.replyStart < matchStart)
        add(match.replyStart, matchStart, captureKind::data);
    const int32_t count = match.elements ? match.elements->elements.count : 0;
    // Position 0 is the start of the match and position i + 1 the end of element i, so three
    // elements need four positions. A shorter list ends the loop early, and an element with a null
    // end is left out.
    for (int32_t i = 0; i < count && static_cast<size_t>(i) + 1 < match.positions.size(); ++i) {
        const char* end = match.positions[static_cast<size_t>(i) + 1];
        if (!end)
            continue;
        const gmessageElement* e = match.elements->elements.data[i];
        int32_t kind = e->namedDataEntry()   ? captureKind::matched
                       : e->errorCodeEntry() ? captureKind::message
                                             : captureKind::around;
        add(match.positionBefore(i), end, kind);
    }
    postEntry(std::move(entry), 2);
}

void jport::allocateRing(int32_t lines)
{
    // A negative count gives an empty ring, for which appendLines returns 0 and discards the
    // entry.
    ring.assign(static_cast<size_t>(std::max(lines, 0)), gcaptureLine());
    first = used = widest = 0;
    anchor = lastClicked = caret = -1;
}

int32_t jport::appendLines(std::unique_ptr<gcaptureEntry> entry, int32_t count)
{
    if (!entry || ring.empty())
        return 0;
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(entry->lines.size()));
    int32_t dropped = 0;
    int32_t longestNew = 0;
    bool widestOverwritten = false;
    for (int32_t i = 0; i < count; ++i) {
        gcaptureLine& slot = ring[ringIndex(used)];
        // Has to be tested before the slot is overwritten: a full ring may be losing the line that
        // set widest.
        if (used == capacity() && slot.length == widest)
            widestOverwritten = true;
        slot = std::move(entry->lines[static_cast<size_t>(i)]);
        // The line is new: it must not inherit the selection of the line it replaces.
        slot.selected = 0;
        // Composed before the display mode changed: shown as the others are.
        if (slot.hexadecimal != hexadecimal.load())
            slot.render(hexadecimal.load() != 0);
        longestNew = std::max(longestNew, slot.length);
        if (used < capacity()) {
            ++used;
        } else {
            // In a full ring the oldest line gives way. With capacity 3 and first 0, the new line
            // takes slot 0, first becomes 1 and dropped grows by one.
            first = (first + 1) % capacity();
            ++dropped;
        }
    }
    if (longestNew > widest) {
        widest = longestNew;
    } else if (widestOverwritten) {
        // The full scan is needed only when a line of the widest length was overwritten and no new
        // one exceeds it, for example 80 lost while the longest new line has 60.
        widest = 0;
        for (int32_t n = 0; n < used; ++n)
            widest = std::max(widest, line(n).length);
    }
    // Line numbers move down by the dropped lines and stop at 0: with 2 dropped, 5 becomes 3 and 1
    // becomes 0. For anchor and lastClicked -1 means none and must survive; a caret of -1 becomes
    // 0, the oldest line.
    auto shift = [dropped](int32_t& at) { at = std::max(at - dropped, 0); };
    if (anchor != -1)
        shift(anchor);
    if (lastClicked != -1)
        shift(lastClicked);
    shift(caret);
    return dropped;
}

void jport::showHexadecimal(bool on)
{
    hexadecimal = on ? 1 : 0;
    // Rendering changes the line lengths, so the width is measured afresh.
    widest = 0;
    for (int32_t n = 0; n < used; ++n) {
        gcaptureLine& l = ring[ringIndex(n)];
        if (l.hexadecimal != hexadecimal.load())
            l.render(on);
        widest = std::max(widest, l.length);
    }
}

void jport::clearLines()
{
    // The slots stay allocated and appending can go on, unlike after releaseCapture, which frees
    // the ring.
    for (gcaptureLine& slot : ring)
        slot.clear();
    first = used = widest = 0;
    anchor = lastClicked = caret = -1;
}

void jport::releaseCapture()
{
    capturing = 0;
    ring.clear();
    ring.shrink_to_fit();
    first = used = widest = 0;
    anchor = lastClicked = caret = -1;
    // Quietly: the operator did not ask for it, the window's end did.
    if (!isShownInDialog())
        resume(true);
}

void jport::setLines(int32_t from, int32_t to, int32_t value)
{
    // Clamping lets callers pass ranges that are empty or run past the ends, as selectRange does
    // with a - 1 and b + 1.
    from = std::max(from, 0);
    to = std::min(to, used - 1);
    for (int32_t n = from; n <= to; ++n) {
        gcaptureLine& l = ring[ringIndex(n)];
        if (l.selected != value) {
            l.selected = value;
            if (view)
                view->redrawLine(n);
        }
    }
}

void jport::selectRange(int32_t a, int32_t b)
{
    if (a > b)
        std::swap(a, b);
    // Leaves exactly a to b selected. With 10 lines, 5 and 2 are swapped, then 0 to 1 are cleared,
    // 2 to 5 set and 6 to 9 cleared.
    setLines(0, a - 1, 0);
    setLines(a, b, 1);
    setLines(b + 1, used - 1, 0);
}

void jport::clickLine(int32_t n, bool shift, bool control)
{
    if (n < 0 || n >= used)
        return;
    if (control) {
        // The new state is remembered so that a drag after this click gives the same state to the
        // lines it crosses, instead of toggling each one.
        toggleValue = ring[ringIndex(n)].selected ? 0 : 1;
        setLines(n, n, toggleValue);
        if (toggleValue)
            anchor = n;
        else if (anchor == n)
            anchor = -1;
    } else if (shift) {
        if (anchor == -1)
            anchor = n;
        selectRange(anchor, n);
    } else {
        selectRange(n, n);
        anchor = n;
    }
    lastClicked = caret = n;
    // The keys held at the click decide how dragToLine behaves; it does not ask for them again.
    clickShift = shift;
    clickControl = control;
}

void jport::dragToLine(int32_t n)
{
    if (lastClicked == -1 || n < 0 || n >= used)
        return;
    if (clickControl) {
        // Covers the whole stretch since the last drag position, so lines skipped by a fast mouse
        // are included: from 3 to 7 sets 3, 4, 5, 6 and 7.
        setLines(std::min(lastClicked, n), std::max(lastClicked, n), toggleValue);
        if (toggleValue)
            anchor = n;
        else if (anchor == n)
            anchor = -1;
    } else if (clickShift && anchor != -1) {
        selectRange(anchor, n);
    } else {
        selectRange(n, n);
        anchor = n;
    }
    lastClicked = caret = n;
}

int32_t jport::moveCaret(bool shift, int32_t delta)
{
    // The caret does not move while lastClicked names a line, so keys cannot disturb a selection
    // being made with the mouse.
    if (used == 0 || lastClicked != -1)
        return -1;
    int32_t target;
    // INT_MIN and INT_MAX mean the first and the last line. Other steps are added in 64 bits and
    // clamped, so caret 2 with delta -10 ends at 0.
    if (delta == INT_MIN)
        target = 0;
    else if (delta == INT_MAX)
        target = used - 1;
    else
        target = static_cast<int32_t>(std::clamp<int64_t>(int64_t(caret) + delta, 0, used - 1));
    if (shift) {
        if (anchor == -1)
            anchor = target;
        selectRange(anchor, target);
    } else {
        selectRange(target, target);
        anchor = target;
    }
    caret = target;
    return target;
}

void jport::selectAll()
{
    setLines(0, used - 1, 1);
    // A later shift click or shift move extends from the oldest line; with no lines there is no
    // anchor.
    anchor = used > 0 ? 0 : -1;
}

bool jport::hasSelectedLines() const
{
    for (int32_t n = 0; n < used; ++n)
        if (line(n).selected)
            return true;
    return false;
}

bool jport::hasUnselectedLines() const
{
    for (int32_t n = 0; n < used; ++n)
        if (!line(n).selected)
            return true;
    return false;
}

void jport::copyLines(gstr& out, const gstr& separator, bool selectedOnly, bool dated) const
{
    out = "";
    for (int32_t n = 0; n < used; ++n) {
        const gcaptureLine& l = line(n);
        if (selectedOnly && !l.selected)
            continue;
        // The data lines composed here carry no date, so just the header line of an entry gets the
        // prefix.
        if (dated && l.date.length > 0) {
            out.append(l.date);
            out.append(" ");
        }
        for (const gstr& p : l.parts)
            out.append(p);
        // The separator follows the last copied line too.
        out.append(separator);
    }
}

void jport::copySelectedLines(gstr& out, const gstr& separator, bool dated) const { copyLines(out, separator, true, dated); }

void jport::copyAllLines(gstr& out, const gstr& separator, bool dated) const { copyLines(out, separator, false, dated); }

void jport::suspend()
{
    // Counted and marked before the way closes: a command that finds it closed knows which
    // suspension closed it.
    const bool starts = suspended.load() == 0;
    const uint32_t suspension = starts ? ++suspensions : suspensions.load();
    suspended = 1;
    runEvent.reset();
    if (starts) {
        suspensionBegun(suspension);
        gstr pattern, text;
        pattern.loadString(stringSuspended);
        text.appendFormat(pattern, displayName());
        plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::forwarded);
    }
}

void jport::resume(bool quiet)
{
    runEvent.set();
    // The exchange yields the former state, so only the call that really ended a suspension logs
    // it. The way is opened even when the port was not suspended.
    if (suspended.exchange(0) == 1 && !quiet) {
        gstr pattern, text;
        pattern.loadString(stringResumed);
        text.appendFormat(pattern, displayName());
        plog::write(text, plogKind::ordinary, plogWindow::shown, plogReach::forwarded);
    }
}

void jport::releaseWaitingCommands()
{
    // With nobody waiting the way stays closed; opening it would let a later command slip through.
    if (!suspended.load() || runWaiters == 0)
        return;
    // A manual event set and reset at once may be missed by a waiter that has not looked yet:
    // each waiter counts itself out once it went through.
    runEvent.set();
    // The wait is bounded, so a waiter that does not count itself out holds the caller for at most
    // releaseWaitMs.
    runWaiters.waitForZero(gtimeout(releaseWaitMs));
    // The port may have been resumed during the wait; closing the way then would block commands on
    // a running port.
    if (suspended.load())
        runEvent.reset();
}
