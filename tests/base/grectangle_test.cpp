/*
 * Checks rectangles whose two corners may come in either order and whose edges belong to them,
 * together with a null rectangle that covers nothing. Most expectations compare the text form made
 * by one helper, so a row shows the exact corners left by an operation. The tests go from
 * containment through inset, union and subtraction to text parsing, the stream form and the bounds
 * of Bezier curves.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gbyteStream.h"
#include "base/grectangle.h"

namespace {
const grectangle nothing = grectangle::null;

// Prints the corners as they are stored, without sorting them, so a test can tell a swapped
// rectangle from a normalised one.
std::string text(const grectangle& r)
{
    if (r.isNull())
        return "null";
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}
}

TEST(grectangle, CornersInEitherOrderCoverTheSamePoints)
{
    const grectangle a(10, 10, 0, 0), b(0, 0, 10, 10);
    for (const grectangle& r : {a, b}) {
        EXPECT_TRUE(r.contains(5, 5));
        EXPECT_TRUE(r.contains(10, 0));
        EXPECT_FALSE(r.contains(11, 0));
    }
    EXPECT_TRUE(a.intersects(b));
    EXPECT_TRUE(b.intersects({10, 0, 20, 10})); // one shared edge
    EXPECT_FALSE(b.intersects({11, 0, 20, 10}));
    EXPECT_FALSE(nothing.contains(INT32_MAX, INT32_MAX));
    EXPECT_FALSE(nothing.intersects(nothing));
    grectangle u;
    u.setUnion(a, b);
    EXPECT_EQ("0,0,10,10", text(u));
    EXPECT_EQ("0,0,10,10", text(a.normalised()));
}

TEST(grectangle, Inset)
{
    // An inset moves both edges of an axis towards each other: 0 and 10 by 5 both become 5, while
    // by 6 they would be 6 and 4, which have crossed. A negative amount grows the rectangle. In
    // the last row INT32_MIN - 5 does not fit 32 bits, so the edge stays at the limit.
    struct row {
        grectangle from;
        int32_t dx, dy;
        const char* expected;
    } rows[] = {
        {{0, 0, 10, 10}, 5, 5, "5,5,5,5"},       // edges that meet are kept
        {{0, 0, 10, 10}, 6, 0, "null"},          // edges that cross
        {{10, 10, 0, 0}, -2, -2, "12,12,-2,-2"}, // the larger corner stays the larger
        {nothing, -1, -1, "null"},
        {{INT32_MIN, 0, INT32_MAX - 1, 0}, -5, 0, "-2147483648,0,2147483647,0"}, // held in range
    };
    for (const row& r : rows)
        EXPECT_EQ(r.expected, text(r.from.inset(r.dx, r.dy))) << text(r.from) << " by " << r.dx;
    EXPECT_EQ("null", text(nothing.offset(1, 1)));
    EXPECT_EQ("1,2,11,12", text(grectangle(0, 0, 10, 10).offset(1, 2)));
}

TEST(grectangle, UnionAndExtendKeepNullApart)
{
    grectangle r;
    r.setUnion(nothing, nothing);
    EXPECT_TRUE(r.isNull());
    r.setUnion(nothing, {5, 5, 1, 1});
    EXPECT_EQ("5,5,1,1", text(r)); // copied as it stands
    r = {10, 0, 0, 10};
    // The point already lies inside, yet the corners come out in ascending order.
    r.extendTo(5, 5);
    EXPECT_EQ("0,0,10,10", text(r));
    r.extendTo(20, 5);
    EXPECT_EQ("0,0,20,10", text(r));
    r.setNull();
    // Extending null gives a rectangle of the single point, not one stretched from the null
    // corners.
    r.extendTo(3, 4);
    EXPECT_EQ("3,4,3,4", text(r));
}

TEST(grectangle, Subtract)
{
    // Edges are inclusive, so cutting 0 to 4 off 0 to 10 leaves 5 to 10, not 4 to 10. A cut takes
    // place when the other rectangle spans the full width or height, because what is left must
    // still be one rectangle.
    struct row {
        grectangle other;
        int changed;
        const char* left;
    } rows[] = {
        {{0, 0, 4, 10}, 1, "5,0,10,10"},  // covers the left edge
        {{6, 0, 12, 10}, 1, "0,0,5,10"},  // covers the right edge
        {{0, -5, 10, 3}, 1, "0,4,10,10"}, // covers the top
        {{-1, 7, 11, 12}, 1, "0,0,10,6"}, // covers the bottom
        {{3, 3, 6, 6}, 0, "0,0,10,10"},   // a hole is not cut
        {{-1, -1, 11, 11}, 1, "null"},    {nothing, 0, "0,0,10,10"},
    };
    for (const row& r : rows) {
        grectangle from(0, 0, 10, 10);
        EXPECT_EQ(r.changed, from.subtract(r.other)) << text(r.other);
        EXPECT_EQ(r.left, text(from)) << text(r.other);
    }
}

TEST(grectangle, ParseAndStreamForms)
{
    // The result is 1 when the text ends after four numbers, 2 when a comma and more text follow,
    // and 0 when it cannot be read; next then points at what is left. 4294967296 is 2 to the power
    // 32 and does not fit a coordinate.
    struct row {
        const char* text;
        int result;
        const char* rectangle;
        const char* rest;
    } rows[] = {
        {"1, 2,3 ,4", 1, "1,2,3,4", ""},  {"1,2,3", 0, "", ""},
        {"1,2,3,4,5", 2, "1,2,3,4", "5"}, {"1,2,3,4 x", 0, "", ""},
        {"1,2,3,4294967296", 0, "", ""},  {"-2147483648,0,0,2147483647", 1, "-2147483648,0,0,2147483647", ""},
    };
    for (const row& r : rows) {
        grectangle g;
        const char* next = nullptr;
        EXPECT_EQ(r.result, g.parse(r.text, next)) << r.text;
        if (r.result) {
            EXPECT_EQ(r.rectangle, text(g)) << r.text;
            EXPECT_STREQ(r.rest, next) << r.text;
        }
    }

    gmemoryStream stream;
    grectangle(-1, 2, 300000, -4).writeTo(stream);
    nothing.writeTo(stream);
    stream.flush();
    // Two rectangles of four 4-byte numbers make 2 * 4 * 4 = 32 bytes; null takes as much room as
    // the other.
    ASSERT_EQ(32u, stream.size());
    EXPECT_EQ(0xFF, stream.bytes()[0]); // network byte order
    grectangle back, second;
    back.readFrom(stream);
    second.readFrom(stream);
    EXPECT_EQ("-1,2,300000,-4", text(back));
    EXPECT_TRUE(second.isNull());
}

TEST(grectangle, BezierCurves)
{
    // A flat curve stays on its line.
    grectangle box;
    box.setBezierBounds({0, 0, 30, 0}, {100, 0, 60, 0});
    EXPECT_EQ("0,0,100,0", text(box));
    // The box holds the bulge between the ends, not the control points.
    box.setBezierBounds({0, 0, 0, 100}, {100, 0, 100, 100});
    // The heights along the curve are 300 * t * (1 - t), which peaks at t = 0.5 with 75, although
    // the control points stand at 100.
    EXPECT_EQ("0,0,100,75", text(box));
    // A curve from the corner that also marks the null rectangle keeps its start.
    box.setBezierBounds({INT32_MAX, INT32_MAX, 0, 0}, {0, 0, 0, 0});
    EXPECT_TRUE(box.contains(INT32_MAX, INT32_MAX));
    EXPECT_TRUE(box.contains(0, 0));
    int32_t x = 0, y = 0;
    // Each group holds an end point followed by its control point, so parameter 1.0 must give the
    // second group's first pair.
    bezierPoint({0, 0, 10, 0}, {20, 10, 20, 0}, 1.0, x, y);
    EXPECT_EQ(20, x);
    EXPECT_EQ(10, y);
}
