// The terminal's text ring fed any device bytes in any line termination, typed characters and
// any mouse gestures: lines stay within their width and the ring within its capacity, the
// selection comes out in text order and its text is printable. An input is: the termination
// (0 to 4), the capacity (1 to 8, so that the ring wraps), then operations of one byte each
// with their arguments.

#include <algorithm>
#include <deque>

#include "definition/gtextRing.h"
#include "fuzzInput.h"
#include "platform/charclass.h"

namespace {
class queuedPort : public gterminalPort {
public:
    int32_t lineTermination() const override { return mode; }
    int32_t readReady(unsigned char* buffer, int32_t maximum) override
    {
        // A few bytes per call, so that reads end anywhere, a CR between two of them too.
        const int32_t n = std::min<int32_t>({maximum, static_cast<int32_t>(ready.size()), 3});
        for (int32_t i = 0; i < n; ++i) {
            buffer[i] = ready.front();
            ready.pop_front();
        }
        return n;
    }
    void write(const char*, int32_t count) override { FUZZ_CHECK(count >= 1 && count <= 2); }

    int32_t mode = 0;
    std::deque<unsigned char> ready;
};

class checkingView : public gtextRingView {
public:
    explicit checkingView(const gtextRing& ring) : ring(ring) {}
    void invalidateLine(int32_t line, int32_t column) override
    {
        FUZZ_CHECK(line >= 0 && line < ring.count());
        FUZZ_CHECK(column >= gtextRing::wholeLine && column <= gtextRing::lineWidth);
    }
    const gtextRing& ring;
};

gtextPosition position(fuzzInput& in)
{
    const auto column = static_cast<int8_t>(in.byte());
    const auto line = static_cast<int8_t>(in.byte());
    return {column * 2, line};
}

void check(const gtextRing& ring)
{
    FUZZ_CHECK(ring.count() >= 0 && ring.count() <= ring.capacity());
    for (int32_t i = 0; i < ring.count(); ++i)
        FUZZ_CHECK(ring.lineLength(i) >= 0 && ring.lineLength(i) <= gtextRing::lineWidth);
    gtextPosition start;
    gtextPosition end;
    ring.getSelection(start, end);
    FUZZ_CHECK(start.line < end.line || (start.line == end.line && start.column <= end.column));
    const gstr text = ring.getSelectedText(gstr("|"));
    FUZZ_CHECK(text.length <= (ring.count() + 1) * (gtextRing::lineWidth + 1));
    for (int32_t i = 0; i < text.length; ++i)
        FUZZ_CHECK(asciiIsPrint(text.at(i)));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    queuedPort port;
    port.mode = in.byte() % 5;
    gtextRing ring(1 + in.byte() % 8, &port);
    checkingView view(ring);
    ring.view = &view;
    int32_t scrolled = 0;
    while (!in.empty()) {
        switch (in.byte() % 9) {
        case 0: {
            const int32_t n = in.byte();
            for (int32_t i = 0; i < n && !in.empty(); ++i)
                port.ready.push_back(in.byte());
            ring.readInput(scrolled);
            break;
        }
        case 1: ring.typeChar(in.byte(), scrolled); break;
        case 2: {
            const bool extend = in.byte() & 1;
            ring.mouseDown(position(in), extend);
            break;
        }
        case 3: ring.mouseDrag(position(in)); break;
        case 4: ring.doubleClick(); break;
        case 5:
            ring.selectAll();
            FUZZ_CHECK(!ring.canSelectAll());
            break;
        case 6: ring.addChar(in.byte() & 1 ? gtextRing::backspace : gtextRing::newLine); break;
        case 7: ring.setLocalEcho(in.byte() & 1); break;
        default: ring.typeText(gstr(in.text().c_str()), scrolled); break;
        }
        check(ring);
    }
    FUZZ_CHECK(scrolled >= 0);
    return 0;
}
