#pragma once
// The capture half of a station's serial port: what the port diagnostics view shows of the
// port's traffic, and the operator's switch that suspends and resumes operation on the port.
//
// Entries are composed on the port's threads, only while `capturing` is set, and posted through
// the window link (dropped while no view is bound or the view is behind). The ring of lines and
// its selection belong to the view's thread alone and need no lock. Line numbers count from 0
// for the oldest line held.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gsync.h"
#include "base/gwindowMessageLink.h"
#include "definition/gdefinitionObject.h"
#include "drivers/gcaptureLine.h"

class gmatchRecord;

// The capture view as the port sees it.
class gcaptureView {
public:
    virtual ~gcaptureView() = default;
    // A line's selection changed.
    virtual void redrawLine(int32_t line) = 0;
};

class jport : public gdefinitionObject {
public:
    jport() = default;
    ~jport() override;

    // The title, or the name when there is none.
    const gstr& displayName() const { return title.isNull() ? name : title; }

    // Composition, on the port's threads, in the display mode of the moment.
    gstr& formatData(gstr& out, const char* bytes, int32_t count) const;
    // The device bytes from..to as a piece of the line, which can show them the other way later.
    void addData(gcaptureLine& line, const char* from, const char* to, int32_t kind) const;
    // Line 1: header and label; line 2 only when there are data. Nothing when a length is negative.
    // The label is shown as a fault (captureKind::label) unless labelKind says otherwise.
    void postTraceEntry(const char* data, int32_t dataLength, const gstr& label, int32_t labelKind = captureKind::label);
    // Line 2: the bytes from data up to matchStart unmarked, then matchStart..matchEnd as a match.
    void postMatchEntry(const char* data, const char* matchStart, const char* matchEnd, const gstr& label);
    // A text found between a prefix and a suffix: p0..p1 prefix (when hasPrefix), p1..p2 the text,
    // p2..p3 suffix (when hasSuffix). The label joins the header piece.
    void postSearchEntry(const char* data, const char* const positions[4], bool hasPrefix, bool hasSuffix, const gstr& label);
    // A reply taken apart into the elements that matched it: the bytes before the match, then
    // each matched element's bytes, marked as named data, an error code or another element.
    // The label is a piece of its own (separateLabel) of labelKind, or joins the header piece.
    void postElementsEntry(const gmatchRecord& match, const gstr& label, bool separateLabel,
                           int32_t labelKind = captureKind::label);
    // Hands a composed entry to the window link (consumed either way).
    void postEntry(std::unique_ptr<gcaptureEntry> entry, int32_t lineCount);
    // The first line of every entry: the time of day and " - "; date: the day of that time.
    static gstr entryHeader(gstr& date);

    // The ring, on the view's thread.
    void allocateRing(int32_t capacity);
    int32_t appendLines(std::unique_ptr<gcaptureEntry> entry, int32_t count);
    void clearLines();
    // The display mode of the lines captured from now on and of every line held.
    void showHexadecimal(bool on);
    void releaseCapture();
    void clickLine(int32_t line, bool shift, bool control);
    void dragToLine(int32_t line);
    int32_t moveCaret(bool shift, int32_t delta);
    void selectAll();
    bool hasSelectedLines() const;
    bool hasUnselectedLines() const;
    // The lines as shown; dated: each entry's first line begins with its day, as a capture
    // saved to a file is read later.
    void copySelectedLines(gstr& out, const gstr& separator, bool dated = false) const;
    void copyAllLines(gstr& out, const gstr& separator, bool dated = false) const;
    const gcaptureLine& line(int32_t n) const { return ring[ringIndex(n)]; }
    int32_t lineCount() const { return used; }
    int32_t capacity() const { return static_cast<int32_t>(ring.size()); }

    // The operator's switch, on the user-interface thread.
    void suspend();
    void resume(bool quiet);
    // Lets the commands that wait on the suspended port now go, and closes the way again for
    // the next one.
    void releaseWaitingCommands();

    gwindowMessageLink windowLink;
    gcaptureView* view = nullptr;
    std::atomic<int32_t> capturing{0};
    std::atomic<int32_t> hexadecimal{0};
    int32_t widest = 0;
    int32_t anchor = -1;
    int32_t lastClicked = -1;
    int32_t caret = -1;
    // Signalled while operation is not suspended; commands wait on it.
    gevent runEvent{false, false};
    std::atomic<int32_t> suspended{0};
    // Suspensions begun so far.
    std::atomic<uint32_t> suspensions{0};
    // Threads waiting on runEvent.
    gthreadSynchCounter runWaiters;

protected:
    // True while the port diagnostics dialog shows this port: closing its view then leaves a
    // suspension alone.
    virtual bool isShownInDialog() const { return false; }
    // A suspension (its number in suspensions) has just closed the way, on the suspending thread.
    virtual void suspensionBegun(uint32_t /*suspension*/) {}

private:
    size_t ringIndex(int32_t n) const { return static_cast<size_t>((first + n) % capacity()); }
    void setLines(int32_t from, int32_t to, int32_t value);
    void selectRange(int32_t a, int32_t b);
    void copyLines(gstr& out, const gstr& separator, bool selectedOnly, bool dated) const;

    std::vector<gcaptureLine> ring;
    int32_t first = 0;
    int32_t used = 0;
    bool clickShift = false;
    bool clickControl = false;
    int32_t toggleValue = 0;
};
