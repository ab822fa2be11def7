/*
 * Turns a font value, from station text or from a link, into a text style ready for drawing. Both
 * readers fill the same fields, set given, and finish with rebuild(), which passes the fields to
 * set(). The text reader stores each item as it goes, while the link reader stores nothing until
 * the whole value has been read and checked.
 */
#include "screens/gfontStyle.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gstr.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationBounds.h"
#include "definition/gparseObject.h"
#include "screens/gfontFamilies.h"
#include "screens/gscreenKeywordValues.h"

namespace {
// The position in the list becomes the stored number, so the order of the words at each call is
// part of the link form; -1 means the word is not listed.
int wordIndex(int32_t token, std::initializer_list<int32_t> words)
{
    int i = 0;
    for (int32_t w : words) {
        if (w == token)
            return i;
        ++i;
    }
    return -1;
}
}

// Starting from the default family keeps the pointer non-null, which writeTo and rebuild rely on
// when they dereference it.
gfontStyle::gfontStyle() : family(&defaultFontFamily()) { format = initialFormat; }

// Each item before the colour must return 2, a comma after it, because another has to follow. next
// is both the place to read from and the place reached.
int gfontStyle::parse(const char* text, const char*& next)
{
    gstr word;
    if (word.interpretItem(text, next) != 2)
        return 0;
    const gfontFamily* f = findFontFamily(word);
    if (!f)
        return 0;
    family = f;

    int32_t token = -1;
    if (parseKeywordItem(next, next, token) != 2)
        return 0;
    // The positions match the style bits: BOLD is 1, ITALIC is 2, and BOLD ITALIC is 3, both bits
    // set.
    const int s = wordIndex(token, {kwNORMAL, kwBOLD, kwITALIC, kwBOLD_ITALIC});
    if (s < 0)
        return 0;
    style = s;

    int32_t points = 0;
    if (parseIntegerItem(next, next, points) != 2 || points <= 6)
        return 0;
    // Glyphs are drawn at the size whole, on the window thread.
    if (points > stationBounds::largestFontSize) {
        refuseBeyond(gstationBound::fontSize);
        return 0;
    }
    size = points;

    if (parseKeywordItem(next, next, token) != 2)
        return 0;
    // The words in the order of the alignments' numbers.
    const int a = wordIndex(token, {kwLEFT, kwCENTER, kwRIGHT});
    if (a < 0)
        return 0;
    alignment = static_cast<gtextAlignment>(a);

    // The colour is the last item, so its result passes through: 1 at the end of the text, 2 when
    // a comma follows.
    const int result = colour.parse(next, next);
    if (result == 0)
        return 0;
    given = true;
    rebuild();
    return result;
}

int gfontStyle::parseOnce(const gstr& value) { return parseValueOnce(value, *this); }

void gfontStyle::writeTo(gbyteStream& stream) const
{
    family->word().writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(style));
    stream.writeInt32(size);
    stream.writeByte(static_cast<uint8_t>(alignment));
    colour.writeTo(stream);
}

void gfontStyle::readFrom(gbyteStream& stream)
{
    // The family's word is only looked up.
    char room[64];
    gstr word;
    word.readFrom(stream, gbadData::throws, room, sizeof room);
    const uint8_t newStyle = stream.readByte();
    const int32_t newSize = stream.readInt32();
    const uint8_t newAlignment = stream.readByte();
    gcolor newColour;
    newColour.readFrom(stream);
    // Checked before the first member is assigned, so a bad byte leaves the old style in force,
    // and the cast to gtextAlignment below only sees 0 to 2.
    if (newStyle > 3 || newAlignment > static_cast<uint8_t>(gtextAlignment::right))
        throw fsocketError::badData;
    const gfontFamily* f = findFontFamily(word);
    family = f ? f : &defaultFontFamily();
    style = newStyle;
    size = newSize;
    alignment = static_cast<gtextAlignment>(newAlignment);
    colour = newColour;
    given = true;
    rebuild();
}

// Has to run after any change to the fields, since the style drawn with is the one made by set().
void gfontStyle::rebuild() { set(*family, style, size, alignment, colour.word()); }
