#pragma once
// The look of one part of a DIAL in one condition (MASKED_STATE, ON_STATE, TOP_OFF_STATE ...):
// a rectangle outlined with LINE_STYLE and filled with FILL_STYLE, both required. Its keywords
// and its record (the line style, then the brush) are those of every closed figure.
#include "base/grectangle.h"
#include "screens/gindObjectInfo.h"

class gdrawContext;

class gindFillStyle : public gindLineFillInfo {
public:
    // What drawing over the rectangle covers: the rectangle grown by how far the line reaches.
    grectangle extent(const grectangle& area) const;
    // The rectangle, its right and bottom edges included.
    void draw(gdrawContext& context, const grectangle& area) const;
};
