/*
 * A fill style is held in two forms: the kind, index and colours as given, which the stream
 * carries, and the brush object with two colours that drawing selects. Parsing and reading both
 * fill a local brush, derive its drawing form with build and only then assign it, so a refused
 * value leaves the old one whole. A direct setPattern call changes the drawing form alone, not
 * what writeTo sends.
 */
#include "screens/gbrush.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gstr.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gfontCache.h"
#include "screens/gpatternBrushes.h"
#include "screens/gscreenKeywordValues.h"
#include "screens/gpenCache.h"

int gbrush::parse(const char* text, const char*& next)
{
    int32_t token = -1;
    // A result of 2 means a comma followed, so the kinds that need further items insist on it;
    // EMPTY accepts 1 as well. next may have moved even when 0 is returned.
    const int head = parseKeywordItem(text, next, token);
    if (head == 0)
        return 0;
    gbrush read;
    int result = 0;
    switch (token) {
    case kwEMPTY:
        read.kind = empty;
        result = head;
        break;
    case kwCOLOR:
        if (head != 2)
            return 0;
        read.kind = colourFill;
        result = read.colour.parse(next, next);
        break;
    case kwPATTERN:
        if (head != 2 || parseUnsignedItem(next, next, read.index) != 2 || read.index >= patternCount)
            return 0;
        read.kind = pattern;
        if (read.foreground.parse(next, next) != 2)
            return 0;
        // The last item's result stands for the whole brush: 1 at the end of the text, 2 when more
        // follows.
        result = read.background.parse(next, next);
        break;
    case kwCOLOR_PATTERN:
        if (head != 2)
            return 0;
        read.kind = colourPattern;
        // A failed item gives result 0, which is refused after the switch.
        result = parseUnsignedItem(next, next, read.index);
        if (read.index >= colourPatternCount)
            return 0;
        break;
    default: return 0;
    }
    if (result == 0)
        return 0;
    read.build();
    *this = read;
    return result;
}

int gbrush::parseOnce(const gstr& value) { return parseValueOnce(value, *this); }

void gbrush::setPattern(uint32_t patternIndex, uint32_t foregroundWord, uint32_t backgroundWord)
{
    // The index wraps rather than fails: with 22 patterns, 23 selects pattern 1.
    brush = &patternBitmaps()[patternIndex % patternCount];
    foregroundColour = colourOfWord(foregroundWord);
    backgroundColour = colourOfWord(backgroundWord);
}

// Needs a given brush: kind 0 would go out as a lone byte that readFrom refuses.
void gbrush::writeTo(gbyteStream& stream) const
{
    stream.writeByte(static_cast<uint8_t>(kind));
    switch (kind) {
    case colourFill: colour.writeTo(stream); break;
    case pattern:
        stream.writeUInt32(index);
        foreground.writeTo(stream);
        background.writeTo(stream);
        break;
    case colourPattern: stream.writeUInt32(index); break;
    default: break;
    }
}

void gbrush::readFrom(gbyteStream& stream)
{
    gbrush read;
    read.kind = stream.readByte();
    switch (read.kind) {
    case empty: break;
    case colourFill: read.colour.readFrom(stream); break;
    case pattern:
        read.index = stream.readUInt32();
        read.foreground.readFrom(stream);
        read.background.readFrom(stream);
        if (read.index >= patternCount)
            throw fsocketError::badData;
        break;
    case colourPattern:
        read.index = stream.readUInt32();
        if (read.index >= colourPatternCount)
            throw fsocketError::badData;
        break;
    default: throw fsocketError::badData;
    }
    read.build();
    *this = read;
}

void gbrush::select(gdrawContext& context) const
{
    // brush is null until something was built or set, and then nothing is filled.
    context.selectBrush(brush ? brush : nullBrush(), foregroundColour, backgroundColour);
}

void gbrush::build()
{
    switch (kind) {
    case colourFill:
        foregroundColour = backgroundColour = colourOfWord(colour.word());
        brush = gbrushCache::getBrush(foregroundColour);
        break;
    case pattern: setPattern(index, foreground.word(), background.word()); break;
    case colourPattern: brush = &colourTileBrushes()[index % colourTileCount]; break;
    default: brush = nullBrush(); break;
    }
}
