/*
 * Reads, completes and applies the settings for drawing an exponent. The setters fill fields that
 * start at "not given" marks, which also serve to detect a repeated keyword; setDefaults then
 * replaces the marks that are left. After that adjustTextStyle can turn a text's style into the
 * exponent's. writeTo and readFrom carry the same fields over a link and must keep the same order.
 */
#include "screens/gfontDefinition.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationBounds.h"
#include "screens/gfontFamilies.h"
#include "screens/gfontStyle.h"
#include "screens/gscreenKeywordValues.h"

// The item is parsed into a local, so a refused value leaves the text as it was.
int gfontDefinition::setText(const gstr& value)
{
    gstr item;
    const char* next = nullptr;
    if (item.interpretItem(value.c_str(), next) != 1 || item.isEmpty())
        return 0;
    text = std::move(item);
    return 1;
}

int gfontDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwFONT: {
        // A family is stored only once its word is found, so a non-null pointer means that FONT
        // was already accepted.
        if (family)
            return setter::givenTwice;
        gstr word;
        const char* next = nullptr;
        if (word.interpretItem(value.c_str(), next) != 1)
            return setter::badValue;
        const gfontFamily* found = findFontFamily(word);
        if (!found)
            return setter::badValue;
        family = found;
        return setter::accepted;
    }
    case kwSIZE: {
        if (sizeReduction != -1)
            return setter::givenTwice;
        int32_t change = 0, pixels = 0;
        const char* next = nullptr;
        // The first number must be followed by a comma (2) and the second must end the value (1).
        // "-2, 3" stores a reduction of 2 and a raise of 3.
        if (parseIntegerItem(value.c_str(), next, change) != 2 || parseInteger(next, pixels) != 1)
            return setter::badValue;
        // A raise past any screen's height would move the indicator's top out of every number.
        if (change > 0 || pixels < 0 || change == INT32_MIN || pixels > stationBounds::widestScreen)
            return setter::badValue;
        sizeReduction = -change;
        raise = pixels;
        return setter::accepted;
    }
    case kwWIDTH: return parseIntegerOnce(value, width, 0, 0);
    case kwPLUS_SIGN: return parseYesNo(value, plusSign);
    default: return gparseObject::setAttribute(token, value);
    }
}

void gfontDefinition::setDefaults()
{
    if (width == 0)
        width = 1;
    settleYesNo(plusSign, gyesNo::yes);
    // A mark left in place would enlarge the exponent: adjustTextStyle would compute 12 - (-1) =
    // 13 points.
    if (sizeReduction == -1)
        sizeReduction = 0;
    gparseObject::setDefaults();
}

// Changes the caller's style in place. Without FONT the style keeps its own family. A 10-point
// text with a reduction of 5 would give 5 and is held at smallestSize, 7.
void gfontDefinition::adjustTextStyle(gfontStyle& style, int32_t& raiseOut) const
{
    if (family)
        style.family = family;
    // 64 bits: a reduction read from a peer may be any number.
    const int64_t size = static_cast<int64_t>(style.size) - sizeReduction;
    style.size = static_cast<int32_t>(std::clamp<int64_t>(size, smallestSize, INT32_MAX));
    style.set(*style.family, style.style, style.size, style.alignment, style.colour.word());
    raiseOut = raise;
}

void gfontDefinition::writeTo(gbyteStream& stream) const
{
    text.writeTo(stream);
    stream.writeInt32(width);
    stream.writeByte(isYes(plusSign) ? 1 : 0);
    (family ? family->word() : gstr()).writeTo(stream);
    stream.writeInt32(sizeReduction);
    stream.writeInt32(raise);
}

// Everything is read into locals before a member changes, so a stream that throws midway leaves
// the definition whole.
void gfontDefinition::readFrom(gbyteStream& stream)
{
    gstr newText;
    newText.readFrom(stream, gbadData::throws);
    if (newText.isNull())
        throw fsocketError::badData;
    const int32_t newWidth = stream.readInt32();
    const gyesNo newPlusSign = yesNoOf(stream.readByte() != 0);
    gstr word;
    word.readFrom(stream, gbadData::throws);
    const int32_t newReduction = stream.readInt32();
    const int32_t newRaise = stream.readInt32();
    text = std::move(newText);
    width = newWidth;
    plusSign = newPlusSign;
    family = nullptr;
    // A null word means that no FONT was given and keeps family null, so the exponent follows its
    // text's family; only a word that is present but unknown becomes the default family.
    if (!word.isNull()) {
        const gfontFamily* found = findFontFamily(word);
        family = found ? found : &defaultFontFamily();
    }
    sizeReduction = newReduction;
    raise = newRaise;
}
