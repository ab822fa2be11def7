#pragma once
// BITMAP (type 3) as the shape of a register indicator: every state is a picture (its IMAGE),
// drawn with its hot spot at the shape's POSITION, which is required. A state covers its
// picture's rectangle around the position; nothing before its picture was looked up.
//
// Record: the type byte, then x and y (32-bit each).
#include <climits>

#include "screens/gshape.h"

class gshapeBitmap : public gshape {
public:
    static constexpr uint8_t type = 3;

    int32_t x = INT32_MAX; // INT32_MAX until POSITION
    int32_t y = INT32_MAX;

    std::unique_ptr<gindObjectInfo> createInfo() const override;
    grectangle extent(const gindObjectInfo& info) const override;
    void draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const override;
    // POSITION, once.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return x != INT32_MAX; }
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
};
