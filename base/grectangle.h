#pragma once
// The integer rectangle of screens and indicators: BOUNDS, the areas that wait to be redrawn
// and the boxes of lines and curves. Corners may come in either order and edges are inclusive:
// (10, 10, 0, 0) covers the same points as (0, 0, 10, 10). The null rectangle (all four
// coordinates INT32_MAX) stands for "no area"; every operation keeps it null.
//
// Results that would leave the 32-bit range are held at its ends, so a peer's or a station
// file's extreme coordinates never overflow.
#include <cstdint>

#include "platform/drawing.h"

class gbyteStream;

class grectangle {
public:
    static constexpr int32_t nullCoordinate = INT32_MAX;
    static const grectangle null;

    int32_t x1 = nullCoordinate;
    int32_t y1 = nullCoordinate;
    int32_t x2 = nullCoordinate;
    int32_t y2 = nullCoordinate;

    constexpr grectangle() = default;
    constexpr grectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}

    bool isNull() const { return *this == null; }
    void setNull() { *this = null; }
    bool operator==(const grectangle&) const = default;

    // The same points with x1 <= x2 and y1 <= y2; null stays null.
    grectangle normalised() const;
    // The inclusive platform rectangle of the same points (normalised).
    grect toRect() const;

    // Edges included; never for null.
    bool contains(int32_t x, int32_t y) const;
    // At least one shared point (touching edges count); never with null.
    bool intersects(const grectangle& other) const;
    // Moved inwards by dx on both x edges and dy on both y edges (negative values grow it),
    // keeping which corner is the larger one. Edges that would cross give null; edges that meet
    // are kept.
    grectangle inset(int32_t dx, int32_t dy) const;
    grectangle offset(int32_t dx, int32_t dy) const;
    // a copied when b is null, b when a is; else the normalised box of both.
    void setUnion(const grectangle& a, const grectangle& b);
    // Grows to take the point in: null becomes the point, anything else its normalised box with it.
    void extendTo(int32_t x, int32_t y);
    // Cuts away what other covers when it spans a whole side (both normalised); 1 when this
    // changed (it may become null), 0 when other covers no whole edge.
    int subtract(const grectangle& other);

    // "x1, y1, x2, y2": four signed integers with commas, blanks allowed. 1 when the text ends
    // after the fourth, 2 when a comma follows (next after it), 0 on a syntax error or overflow
    // (the fields read so far keep their new values).
    int parse(const char* text, const char*& next);

    // Four 32-bit integers in network byte order: x1, y1, x2, y2.
    void writeTo(gbyteStream& stream) const;
    void readFrom(gbyteStream& stream);

    // A cubic Bezier curve given as two pairs: first holds the start (x1, y1) and its control
    // (x2, y2), second the end (x1, y1) and its control (x2, y2). This becomes the box of the
    // curve sampled at every hundredth of its course.
    void setBezierBounds(const grectangle& first, const grectangle& second);
};

// The point at t (0 to 1) of the curve of the two pairs; t 0 and 1 give the end points exactly.
void bezierPoint(const grectangle& first, const grectangle& second, double t, int32_t& x, int32_t& y);
