#pragma once
// The text behind a serial terminal: a ring of the last lines received or typed, each at most
// lineWidth bytes, the operator's selection over them, and the translation of line ends by the
// port's line termination (1 CR, 2 LF, 3 CR LF; any other value reads nothing).
//
// Lines are counted from the oldest one held (0 to count() - 1). Once the ring is full, each new
// line takes the oldest one's slot; positions of the selection are not moved when that happens,
// so they name whatever line now stands at that index (every use clamps them to the text).
//
// The ring reads and writes through its port and tells its view which lines to redraw. It has
// no lock: one thread (the terminal window's) uses it.
#include <array>
#include <cstdint>
#include <vector>

#include "base/gstr.h"

// What the ring needs of the terminal's port.
class gterminalPort {
public:
    virtual ~gterminalPort() = default;
    virtual int32_t lineTermination() const = 0;
    // Up to maximum bytes that the device holds already, without waiting; 0 when none.
    virtual int32_t readReady(unsigned char* buffer, int32_t maximum) = 0;
    // Errors are not reported: the terminal goes on as if the bytes went out.
    virtual void write(const char* bytes, int32_t count) = 0;
};

class gtextRingView {
public:
    virtual ~gtextRingView() = default;
    // Redraw the line from the column on (wholeLine: all of it).
    virtual void invalidateLine(int32_t line, int32_t column) = 0;
};

struct gtextPosition {
    int32_t column = 0;
    int32_t line = 0;
    bool operator==(const gtextPosition&) const = default;
};

class gtextRing {
public:
    static constexpr int32_t lineWidth = 80;
    // addChar's new-line signal, apart from every byte.
    static constexpr int32_t newLine = -1;
    static constexpr int32_t backspace = 8;
    static constexpr int32_t wholeLine = -1;
    // The most bytes one readInput takes, so that a device that never stops sending cannot keep
    // the terminal's thread in one read; the rest waits for the next.
    static constexpr int32_t readLimit = 4096;

    gtextRing(int32_t capacity, gterminalPort* terminal);

    gtextRingView* view = nullptr;

    int32_t capacity() const { return static_cast<int32_t>(lines.size()); }
    int32_t count() const { return lineCount; }
    // Line i, 0 the oldest; an index outside the ring gives the empty string.
    gstr line(int32_t i) const;
    int32_t lineLength(int32_t i) const;

    bool localEcho() const { return echo != 0; }
    void setLocalEcho(bool on) { echo = on ? 1 : 0; }

    // 1 when the oldest line was dropped to make room (the view scrolls), else 0.
    int addChar(int32_t c);
    // Takes what the device has ready (up to readLimit bytes) through the line termination; each
    // dropped line adds one to scrolled. 1 when a byte was read.
    int readInput(int32_t& scrolled);
    // Sends one typed character (CR as the mode's line end) and echoes it; answers the echo flag.
    int typeChar(unsigned char c, int32_t& scrolled);
    int typeText(const gstr& text, int32_t& scrolled);

    void selectAll();
    bool canSelectAll() const;
    void mouseDown(gtextPosition at, bool extend);
    void mouseDrag(gtextPosition at);
    void doubleClick();
    // Earlier end first; (0, 0) twice while nothing is selected.
    void getSelection(gtextPosition& start, gtextPosition& end) const;
    bool hasSelection() const { return !(selStart == selEnd); }
    // Bytes that are not printable come out as ".".
    gstr getSelectedText(const gstr& separator) const;

private:
    struct textLine {
        std::array<char, lineWidth> bytes{};
        int32_t length = 0;
    };

    int32_t slotOf(int32_t i) const { return (first + i) % capacity(); }
    gtextPosition clamp(gtextPosition at) const;
    void redrawSelection() const;
    void redraw(int32_t line, int32_t column) const;
    // One received byte by the line termination (1 to 3).
    void receive(unsigned char b, int32_t mode, int32_t& scrolled);
    void add(int32_t c, int32_t& scrolled);

    std::vector<textLine> lines;
    gterminalPort* terminal;
    int32_t first = 0;
    int32_t lineCount = 0;
    int32_t echo = 1;
    gtextPosition selStart;
    gtextPosition selEnd;
    int32_t anchorLine = -1;
    int32_t crPending = 0;
};
