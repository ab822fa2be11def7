#pragma once
// The EXPONENT block of an analog value indicator: the text written between the mantissa and
// the power of ten, and how the power is drawn: in another font family (FONT), smaller by some
// points and raised by some pixels (SIZE -points, pixels), with at least WIDTH digits and a
// plus sign unless PLUS_SIGN NO.
//
// Link form: the text, the width, the plus-sign byte, the family word (null for none), the
// size reduction and the raise.
#include <cstdint>

#include "base/gstr.h"
#include "base/gyesNo.h"
#include "definition/gparseObject.h"

class gbyteStream;
class gfontFamily;
class gfontStyle;

class gfontDefinition : public gparseObject {
public:
    // The size an exponent is never drawn below.
    static constexpr int32_t smallestSize = 7;

    gstr text;                           // null until setText
    int32_t width = 0;                   // 0 until WIDTH; 1 by default
    gyesNo plusSign = gyesNo::notGiven;  // PLUS_SIGN; YES by default
    const gfontFamily* family = nullptr; // FONT; none keeps the text's family
    int32_t sizeReduction = -1;          // points; -1 until SIZE, 0 by default
    int32_t raise = 0;                   // pixels

    // The EXPONENT line's value: 1 when it is one non-empty item, else 0.
    int setText(const gstr& value);
    // FONT, SIZE, WIDTH, PLUS_SIGN; END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;

    // The exponent's look from the text's: FONT's family, the size less the reduction but not
    // below 7, the font built again; raise receives how far the exponent is raised.
    void adjustTextStyle(gfontStyle& style, int32_t& raiseOut) const;

    void writeTo(gbyteStream& stream) const;
    // A null text is fsocketError::badData; an unknown family word is the default family.
    void readFrom(gbyteStream& stream);
};
