/*
 * Reads a line style from definition text or from the link, writes it to the link and selects its
 * pen for drawing. Both readers check the whole value in locals before they touch a member, so a
 * refused value leaves the former style and its pen in place. An accepted style then goes through
 * buildPen, which needs style, width and colour already set.
 */
#include "screens/glineStyle.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gstr.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gpenCache.h"
#include "screens/gscreenKeywordValues.h"

namespace {
// The order fixes the style number, index plus one, and must match the pen cache's: DOTTED at
// index 2 is style 3 and pen index 2.
const int32_t styleWords[glineStyle::styleCount] = {kwSOLID, kwDASHED, kwDOTTED, kwCENTER_LINE, kwBREAK_LINE};
}

int32_t glineStyle::reach() const
{
    if (!isGiven())
        return 0;
    // Rounds half the width up: width 3 gives 2, width 4 also gives 2.
    return static_cast<int32_t>((uint64_t{width} + 1) / 2);
}

int glineStyle::parse(const char* text, const char*& next)
{
    int32_t token = -1;
    if (parseKeywordItem(text, next, token) != 2)
        return 0;
    int32_t newStyle = 0;
    for (int32_t i = 0; i < styleCount; ++i)
        if (styleWords[i] == token)
            newStyle = i + 1;
    if (!newStyle)
        return 0;
    uint32_t newWidth = 0;
    if (parseUnsignedItem(next, next, newWidth) != 2 || newWidth == 0 || newWidth > widestLine)
        return 0;
    gcolor newColour;
    const int result = newColour.parse(next, next);
    if (result == 0)
        return 0;
    style = newStyle;
    width = newWidth;
    colour = newColour;
    buildPen();
    return result;
}

int glineStyle::parseOnce(const gstr& value) { return parseValueOnce(value, *this); }

void glineStyle::writeTo(gbyteStream& stream) const
{
    stream.writeByte(static_cast<uint8_t>(style));
    if (!style)
        return;
    stream.writeUInt32(width);
    colour.writeTo(stream);
}

void glineStyle::readFrom(gbyteStream& stream)
{
    const uint8_t newStyle = stream.readByte();
    if (newStyle > styleCount)
        throw fsocketError::badData;
    uint32_t newWidth = 0;
    gcolor newColour;
    if (newStyle) {
        newWidth = stream.readUInt32();
        newColour.readFrom(stream);
        if (newWidth == 0 || newWidth > widestLine)
            throw fsocketError::badData;
    }
    style = newStyle;
    width = newWidth;
    colour = newColour;
    // Style 0 must not keep the pen of the style it replaces.
    pen = nullptr;
    if (style)
        buildPen();
}

// A style that is not given selects the null pen, so no outline is drawn.
void glineStyle::select(gdrawContext& context) const { context.selectPen(pen ? pen : stockPen(gpenStyle::null)); }

void glineStyle::buildPen() { pen = gpenCache::getPen(static_cast<uint32_t>(style - 1), width, colourOfWord(colour.word())); }
