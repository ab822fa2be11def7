#pragma once
// The TEXT object of a screen: a text shown as written (TEXT) in a font value (STYLE) inside
// its BOUNDS, all three required. Record: the tag, the indicator's common part, the text, the
// font value.
#include "screens/gfontStyle.h"
#include "screens/gindObject.h"

class gindShapeText : public gindObject {
public:
    static constexpr uint8_t recordTag = 4;
    using gindObject::gindObject;

    gstr text; // null until TEXT
    gfontStyle style;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    // The text in its style, laid out in the bounds (right and bottom edges included).
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    void receiveState(gbyteStream& stream) override;
};
