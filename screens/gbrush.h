#pragma once
// A FILL_STYLE value: EMPTY (no fill), COLOR and a colour, PATTERN with one of the 22 patterns
// and its foreground and background colours, or COLOR PATTERN with one of five colour tiles.
// Link form: the kind byte (1 to 4), then for COLOR the colour, for PATTERN the index and both
// colours, for COLOR PATTERN the index.
#include <cstdint>

#include "definition/gcolor.h"
#include "platform/drawing.h"
#include "screens/gpatternBrushes.h"

class gbyteStream;
class gdrawContext;
class gstr;

class gbrush {
public:
    enum brushKind : int32_t { notGiven = 0, empty = 1, colourFill = 2, pattern = 3, colourPattern = 4 };
    static constexpr uint32_t colourPatternCount = colourTileCount;

    int32_t kind = notGiven;
    uint32_t index = 0;
    gcolor colour;     // COLOR
    gcolor foreground; // PATTERN: the clear bits
    gcolor background; // PATTERN: the set bits
    // What drawing selects: the brush and its two colours.
    const gbrushObject* brush = nullptr;
    gcolour foregroundColour = 0;
    gcolour backgroundColour = 0;

    bool isGiven() const { return kind != notGiven; }

    // One brush item: 1 when the text ends after it, 2 before a comma (next past it), 0 for
    // another word, a missing or bad value or an index out of range.
    int parse(const char* text, const char*& next);
    // A FILL_STYLE line: 4 when given before, 3 unless the value is exactly one brush.
    int parseOnce(const gstr& value);
    // The brush becomes pattern index in those colours (colour words: red, green, blue in bytes
    // 1 to 3).
    void setPattern(uint32_t patternIndex, uint32_t foregroundWord, uint32_t backgroundWord);

    void writeTo(gbyteStream& stream) const;
    // An unknown kind or an index out of range is fsocketError::badData, with nothing stored.
    void readFrom(gbyteStream& stream);

    void select(gdrawContext& context) const;

private:
    void build();
};
