#pragma once
// SPLINE (type 2): one cubic Bezier curve given as two point pairs by POINTS: the start point
// with its control point, then the end point with its control point. The curve's box is kept
// for redrawing; peers of version 512 and later receive it, older ones compute it.
#include "screens/gshape.h"

class gshapeSpline : public gshape {
public:
    static constexpr uint8_t type = 2;
    static constexpr int32_t boundsVersion = 512;

    grectangle start;  // start point (x1, y1), its control point (x2, y2); null until given
    grectangle end;    // end point (x1, y1), its control point (x2, y2)
    grectangle bounds; // the curve's box

    // A line object, nothing given yet.
    std::unique_ptr<gindObjectInfo> createInfo() const override;
    grectangle extent(const gindObjectInfo& info) const override;
    void draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const override;
    // POINTS: eight integers; 4 when given before, 3 unless exactly eight.
    int setAttribute(int32_t token, const gstr& value) override;
    // The box of the curve, once both pairs are given.
    void finish() override;
    int isComplete() override { return !start.isNull(); }
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

    // A POINTS value: eight integers, the start pair then the end pair. 3 unless exactly
    // eight, with nothing stored; else 0.
    static int parsePoints(const gstr& value, grectangle& start, grectangle& end);
};
