#pragma once
// LINE (record tag 1): one straight segment from the first position of POINTS to the second,
// drawn with LINE_STYLE; both keywords are required, once each. It has no register, never
// blinks and offers no action. Its area is the segment's box grown by how far the line reaches.
//
// Record: the tag, the indicator's common part, the two positions as one rectangle (first
// position, second position), the line style. A record whose line has no style is malformed.
#include "screens/gindObject.h"
#include "screens/glineStyle.h"

class gindShapeLine : public gindObject {
public:
    static constexpr uint8_t recordTag = 1;
    using gindObject::gindObject;

    // (x1, y1) to (x2, y2) as written; null until POINTS.
    grectangle points;
    glineStyle line;

    int setAttribute(int32_t token, const gstr& value) override;
    // The area, once both keywords were given.
    void setDefaults() override;
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    void receiveState(gbyteStream& stream) override;
};
