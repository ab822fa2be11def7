// Rectangles as a peer sends them (four integers) and as a station file gives them (BOUNDS
// text), then every operation with any coordinates and offsets: nothing may overflow, and each
// result keeps its promise (a union holds both, a cut leaves no shared point, an inset stays
// inside). An input is: two rectangles' bytes, two offsets' bytes, a point's bytes, then a
// text up to a NUL.

#include "base/gbyteStream.h"
#include "base/grectangle.h"
#include "fuzzInput.h"

namespace {
int32_t word(fuzzInput& in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | in.byte();
    return static_cast<int32_t>(v);
}

grectangle fromPeer(fuzzInput& in)
{
    gmemoryStream bytes;
    for (int i = 0; i < 16; ++i)
        bytes.writeByte(in.byte());
    bytes.flush();
    gmemoryStream stream;
    stream.setBytes(bytes.bytes(), bytes.size());
    grectangle r;
    r.readFrom(stream);
    return r;
}

bool inside(const grectangle& inner, const grectangle& outer)
{
    const grectangle a = inner.normalised(), b = outer.normalised();
    return b.x1 <= a.x1 && a.x2 <= b.x2 && b.y1 <= a.y1 && a.y2 <= b.y2;
}

void check(const grectangle& a, const grectangle& b, int32_t dx, int32_t dy, int32_t px, int32_t py)
{
    const grectangle n = a.normalised();
    if (!a.isNull()) {
        FUZZ_CHECK(n.x1 <= n.x2 && n.y1 <= n.y2);
        FUZZ_CHECK(a.contains(a.x1, a.y1) && a.contains(a.x2, a.y2));
        FUZZ_CHECK(a.intersects(a));
    }

    gmemoryStream out;
    a.writeTo(out);
    out.flush();
    gmemoryStream back;
    back.setBytes(out.bytes(), out.size());
    grectangle read;
    read.readFrom(back);
    FUZZ_CHECK(read == a);

    a.offset(dx, dy);
    const grectangle shrunk = a.inset(dx, dy);
    if (!shrunk.isNull() && dx >= 0 && dy >= 0)
        FUZZ_CHECK(inside(shrunk, a));
    if (a.isNull())
        FUZZ_CHECK(shrunk.isNull());

    grectangle both;
    both.setUnion(a, b);
    if (!a.isNull() && !both.isNull())
        FUZZ_CHECK(inside(a, both));
    if (!b.isNull() && !both.isNull())
        FUZZ_CHECK(inside(b, both));

    grectangle grown = a;
    grown.extendTo(px, py);
    if (!grown.isNull())
        FUZZ_CHECK(grown.contains(px, py));

    // A cut is asked of normalised rectangles only.
    grectangle cut = n;
    const grectangle other = b.normalised();
    if (cut.subtract(other) == 0) {
        FUZZ_CHECK(cut == n);
    } else if (!cut.isNull()) {
        FUZZ_CHECK(inside(cut, n));
        FUZZ_CHECK(!cut.intersects(other));
    }

    if (!a.isNull() && !b.isNull()) {
        grectangle curve;
        curve.setBezierBounds(a, b);
        // Null only for a curve that stays on the null corner.
        if (!curve.isNull())
            FUZZ_CHECK(curve.contains(a.x1, a.y1) && curve.contains(b.x1, b.y1));
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    const grectangle a = fromPeer(in);
    const grectangle b = fromPeer(in);
    const int32_t dx = word(in), dy = word(in), px = word(in), py = word(in);
    check(a, b, dx, dy, px, py);

    const std::string text = in.text();
    grectangle parsed;
    const char* next = nullptr;
    const int result = parsed.parse(text.c_str(), next);
    FUZZ_CHECK(result >= 0 && result <= 2);
    if (result == 2)
        FUZZ_CHECK(next >= text.c_str() && next <= text.c_str() + text.size());
    if (result != 0)
        check(parsed, a, dx, dy, px, py);
    return 0;
}
