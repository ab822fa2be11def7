/*
 * Integer rectangle arithmetic, where both edges of an axis belong to the area and a null
 * rectangle stands for no area. Corners may come in either order: the tests and unions sort them,
 * while inset and offset keep their direction. Moved edges are computed in 64 bits and clamped to
 * the int32_t range. A pair of rectangles can also describe a cubic curve, whose points
 * bezierPoint computes and setBezierBounds encloses.
 */
#include "base/grectangle.h"

#include <algorithm>
#include <cmath>

#include "base/gbyteStream.h"
#include "base/gstr.h"

const grectangle grectangle::null{};

namespace {
int32_t held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// One axis of inset: the smaller edge moves up by d, the larger down by d; null when they cross.
bool insetAxis(int32_t& a, int32_t& b, int32_t d)
{
    const bool ascending = a <= b;
    int64_t low = static_cast<int64_t>(ascending ? a : b) + d;
    int64_t high = static_cast<int64_t>(ascending ? b : a) - d;
    // Equal edges still hold one coordinate: 0 to 10 inset by 5 leaves 5 to 5, while 6 gives 6 and
    // 4, which cross. A negative d grows the axis.
    if (low > high)
        return false;
    a = held(ascending ? low : high);
    b = held(ascending ? high : low);
    return true;
}
}

grectangle grectangle::normalised() const
{
    if (isNull())
        return *this;
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

grect grectangle::toRect() const
{
    grectangle n = normalised();
    return {n.x1, n.y1, n.x2, n.y2};
}

bool grectangle::contains(int32_t x, int32_t y) const
{
    if (isNull())
        return false;
    return x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) && y <= std::max(y1, y2);
}

bool grectangle::intersects(const grectangle& other) const
{
    if (isNull() || other.isNull())
        return false;
    grectangle a = normalised(), b = other.normalised();
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

grectangle grectangle::inset(int32_t dx, int32_t dy) const
{
    if (isNull())
        return null;
    grectangle r = *this;
    if (!insetAxis(r.x1, r.x2, dx) || !insetAxis(r.y1, r.y2, dy))
        return null;
    return r;
}

grectangle grectangle::offset(int32_t dx, int32_t dy) const
{
    if (isNull())
        return null;
    // Each edge is clamped by itself, so a rectangle pushed against the limit of the range shrinks
    // instead of wrapping.
    return {held(int64_t{x1} + dx), held(int64_t{y1} + dy), held(int64_t{x2} + dx), held(int64_t{y2} + dy)};
}

// The new corners are computed before the assignment, so a or b may be this rectangle itself.
void grectangle::setUnion(const grectangle& a, const grectangle& b)
{
    if (a.isNull()) {
        *this = b;
        return;
    }
    if (b.isNull()) {
        *this = a;
        return;
    }
    *this = {std::min({a.x1, a.x2, b.x1, b.x2}), std::min({a.y1, a.y2, b.y1, b.y2}), std::max({a.x1, a.x2, b.x1, b.x2}),
             std::max({a.y1, a.y2, b.y1, b.y2})};
}

void grectangle::extendTo(int32_t x, int32_t y)
{
    if (isNull()) {
        *this = {x, y, x, y};
        return;
    }
    *this = {std::min({x1, x2, x}), std::min({y1, y2, y}), std::max({x1, x2, x}), std::max({y1, y2, y})};
}

// Cuts o away only where one rectangle remains, or none; returns 1 when this one changed and 0
// otherwise. Expects sorted corners in both.
int grectangle::subtract(const grectangle& o)
{
    if (isNull() || o.isNull())
        return 0;
    // o spans the full height, so a covered side can be cut off. The edges are inclusive: 0 to 10
    // less 5 to 20 leaves 0 to 4.
    if (o.y1 <= y1 && y2 <= o.y2) {
        if (o.x1 <= x1 && x1 <= o.x2) {
            if (o.x2 < x2)
                x1 = o.x2 + 1;
            else
                setNull();
            return 1;
        }
        if (o.x1 <= x2 && x2 <= o.x2) {
            if (x1 < o.x1)
                x2 = o.x1 - 1;
            else
                setNull();
            return 1;
        }
    }
    // Past this test o spans the full width, so only the top or bottom can go.
    if (x1 < o.x1 || o.x2 < x2)
        return 0;
    const bool topOutside = y1 < o.y1 || o.y2 < y1;
    if (topOutside) {
        if (y2 < o.y1 || o.y2 < y2)
            return 0;
        // The bottom edge is covered and the top lies above: the lower part goes.
        y2 = o.y1 - 1;
        return 1;
    }
    if (o.y2 < y2) {
        y1 = o.y2 + 1;
        return 1;
    }
    setNull();
    return 1;
}

int grectangle::parse(const char* text, const char*& next)
{
    // Numbers are read straight into the members, so a return of 0 can leave the rectangle partly
    // changed.
    int32_t* fields[4] = {&x1, &y1, &x2, &y2};
    const char* cursor = text;
    for (int i = 0; i < 4; ++i) {
        int result = parseIntegerItem(cursor, next, *fields[i]);
        if (i < 3) {
            if (result != 2)
                return 0;
            cursor = next;
            continue;
        }
        return result;
    }
    return 0;
}

// The order of the fields must match readFrom.
void grectangle::writeTo(gbyteStream& stream) const
{
    stream.writeInt32(x1);
    stream.writeInt32(y1);
    stream.writeInt32(x2);
    stream.writeInt32(y2);
}

void grectangle::readFrom(gbyteStream& stream)
{
    x1 = stream.readInt32();
    y1 = stream.readInt32();
    x2 = stream.readInt32();
    y2 = stream.readInt32();
}

// Each rectangle gives an end point in x1, y1 and its control point in x2, y2. At or beyond the
// ends of t the end points are returned exactly.
void bezierPoint(const grectangle& first, const grectangle& second, double t, int32_t& x, int32_t& y)
{
    if (t <= 0) {
        x = first.x1;
        y = first.y1;
        return;
    }
    if (t >= 1) {
        x = second.x1;
        y = second.y1;
        return;
    }
    const double u = 1 - t;
    auto at = [&](double p0, double p1, double p2, double p3) {
        double v = u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
        // Halves round up, also below zero: 2.5 gives 3 and -2.5 gives -2.
        return held(static_cast<int64_t>(std::floor(v + 0.5)));
    };
    x = at(first.x1, first.x2, second.x2, second.x1);
    y = at(first.y1, first.y2, second.y2, second.y1);
}

void grectangle::setBezierBounds(const grectangle& first, const grectangle& second)
{
    // Not grown point by point with extendTo: a start at the corner that marks null would be
    // taken for no area and left out.
    grectangle box{first.x1, first.y1, first.x1, first.y1};
    // The last step has t equal to 1, so the end point is included exactly.
    for (int k = 1; k <= 100; ++k) {
        int32_t x = 0, y = 0;
        bezierPoint(first, second, k / 100.0, x, y);
        box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
    }
    *this = box;
}
