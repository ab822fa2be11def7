#pragma once
// TEXT (type 4): a state's text in its font value, laid out in the shape's BOUNDS.
#include "screens/gshape.h"

class gshapeText : public gshape {
public:
    static constexpr uint8_t type = 4;

    // BOUNDS, normalised; null until given.
    grectangle bounds;

    // A text object with the word-break, tab-expanding, prefix-free format.
    std::unique_ptr<gindObjectInfo> createInfo() const override;
    grectangle extent(const gindObjectInfo&) const override { return bounds; }
    // The state's text, or the second state's when the state's is empty, in its own style,
    // within the bounds (right and bottom edges included).
    void draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const override;
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return !bounds.isNull(); }
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
};
