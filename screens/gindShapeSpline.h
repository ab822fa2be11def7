#pragma once
// SPLINE (record tag 2): one cubic Bezier curve, given by POINTS as two point pairs (the start
// point and its control point, then the end point and its control point), drawn with
// LINE_STYLE; both keywords are required, once each. It has no register, never blinks and
// offers no action. Its area is the curve's box grown by how far the line reaches.
//
// Record: the tag, the indicator's common part, the start pair and the end pair as one
// rectangle each, the line style. A record whose line has no style is malformed.
#include "screens/gindObject.h"
#include "screens/glineStyle.h"

class gindShapeSpline : public gindObject {
public:
    static constexpr uint8_t recordTag = 2;
    using gindObject::gindObject;

    // Start point (x1, y1) with its control point (x2, y2); null until POINTS.
    grectangle start;
    // End point (x1, y1) with its control point (x2, y2).
    grectangle end;
    glineStyle line;

    int setAttribute(int32_t token, const gstr& value) override;
    // The area, once both keywords were given.
    void setDefaults() override;
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    void receiveState(gbyteStream& stream) override;
};
