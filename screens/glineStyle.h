#pragma once
// A LINE_STYLE value: a style (SOLID, DASHED, DOTTED, CENTER LINE, BREAK LINE), a width in
// pixels and a colour, with the pen of the shared pen cache built from them. Style 0 stands
// for "not given". Link form: the style byte and, when it is not 0, the width and the colour.
#include <cstdint>

#include "definition/gcolor.h"
#include "platform/drawing.h"

class gbyteStream;
class gdrawContext;
class gstr;

class glineStyle {
public:
    static constexpr int32_t styleCount = 5;
    // Widths stay within a signed word, so the areas they grow stay in range.
    static constexpr uint32_t widestLine = INT32_MAX;

    int32_t style = 0;
    uint32_t width = 0;
    gcolor colour;
    const gpenObject* pen = nullptr; // not owned; null while not given

    bool isGiven() const { return style != 0; }
    // How far the line reaches beyond the figure it outlines: (width + 1) / 2, 0 when not given.
    int32_t reach() const;

    // "style, width, colour": 1 when the text ends after the colour, 2 before a comma, 0 on a
    // fault (a width of 0 is one).
    int parse(const char* text, const char*& next);
    // A LINE_STYLE line: 4 when given before, 3 unless the value is exactly one line style.
    int parseOnce(const gstr& value);

    void writeTo(gbyteStream& stream) const;
    // A style above 5, or a width of 0 or beyond a signed word, is fsocketError::badData.
    void readFrom(gbyteStream& stream);

    // The pen into the context.
    void select(gdrawContext& context) const;

private:
    void buildPen();
};
