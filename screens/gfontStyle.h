#pragma once
// A font value of the station file (the value of a STYLE line): a font family, a style
// (NORMAL, BOLD, ITALIC, BOLD ITALIC), a point size above 6 and within the reader's bound, an
// alignment (LEFT, CENTER, RIGHT) and a colour, with the text style built from them. Its link
// form: the family word, the style byte, the size, the alignment byte and the colour.
#include <cstdint>

#include "definition/gcolor.h"
#include "screens/gtextStyle.h"

class gbyteStream;
class gfontFamily;
class gstr;

class gfontStyle : public gtextStyle {
public:
    // Word break, tab expansion and no prefix, left aligned.
    static constexpr uint32_t initialFormat = dtWordBreak | dtExpandTabs | dtNoPrefix;

    gfontStyle();

    const gfontFamily* family;
    int32_t style = 0; // bit 0 bold, bit 1 italic
    int32_t size = 0;
    gtextAlignment alignment = gtextAlignment::left;
    gcolor colour;
    // Set once a value was read whole.
    bool given = false;

    bool isGiven() const { return given; }

    // "family, style, size, alignment, colour". 1 when the text ends after the colour, 2 when
    // a comma follows (next past it), 0 on any fault (the fields read so far keep their new
    // values and the font is not rebuilt).
    int parse(const char* text, const char*& next);
    // A STYLE line: 4 when given before, 3 unless the value is exactly one font value, else 0.
    int parseOnce(const gstr& value);

    void writeTo(gbyteStream& stream) const;
    // A family this console does not know is DEFAULT. A style byte above 3 or an alignment
    // byte above 2 is fsocketError::badData, with nothing stored.
    void readFrom(gbyteStream& stream);

private:
    void rebuild();
};
