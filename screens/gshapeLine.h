#pragma once
// LINE (type 1): one straight segment between the two positions of POINTS, drawn with the
// line's LINE_STYLE. A state may give a LINE_STYLE of its own (a red line for the alarm, a grey
// one while masked); a state that gives none draws with the line's. A state covers the segment's
// box grown by half the width of the line it draws with.
//
// Record: the type byte, the two positions as one rectangle (first position, second position),
// then the line style. A record whose line has no style is malformed.
#include "screens/gshape.h"
#include "screens/gindObjectInfo.h"
#include "screens/glineStyle.h"

// The drawing of one state of a LINE: LINE_STYLE is optional.
class gindLineStateInfo : public gindLineInfo {
public:
    int isComplete() override { return gparseObject::isComplete(); }
};

class gshapeLine : public gshape {
public:
    static constexpr uint8_t type = 1;

    // First position (x1, y1), second position (x2, y2), in the order written; null until given.
    grectangle points;
    glineStyle line;

    std::unique_ptr<gindObjectInfo> createInfo() const override;
    grectangle extent(const gindObjectInfo& info) const override;
    void draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const override;
    // POINTS (four integers) and LINE_STYLE, once each: 4 when given before, 3 for a bad value.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return !points.isNull() && line.isGiven(); }
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;

private:
    // The state's own line when it gives one, else the shape's.
    const glineStyle& lineOf(const gindObjectInfo& info) const;
};
