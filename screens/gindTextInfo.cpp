/*
 * Keeps a state text as a pattern and derives the shown text from it by putting a title in place
 * of each percent sign. Parsing and reading fill the pattern, setDefaults and readFrom build a
 * first shown text with an empty title, and refreshText builds it again with the register's title.
 */
#include "screens/gindTextInfo.h"

#include <cstring>

#include "base/gbyteStream.h"
#include "base/gstrArena.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "screens/gscreenKeywordValues.h"

namespace {
// "50%" becomes "50%%", which substitutePercent turns back into "50%". A null text stays null.
void doublePercents(gstr& text)
{
    if (!text.isNull())
        text.replaceCharacter('%', gstr("%%"));
}
}

int gindTextInfo::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwTEXT:
    case kwTEXT2: return parseTextOnce(value, pattern, token == kwTEXT);
    case kwSTYLE: return style.parseOnce(value);
    default: return gindObjectInfo::setAttribute(token, value);
    }
}

void gindTextInfo::setDefaults()
{
    shown.substitutePercent(pattern, gstr::emptyString);
    gindObjectInfo::setDefaults();
}

int gindTextInfo::isComplete() { return !pattern.isNull() && style.given && gindObjectInfo::isComplete(); }

void gindTextInfo::writeTo(gbyteStream& stream) const
{
    (stream.version <= lastLiteralVersion ? shown : pattern).writeTo(stream);
    style.writeTo(stream);
}

void gindTextInfo::readFrom(gbyteStream& stream)
{
    gstr text;
    readIntoArenaInUse(text, stream, gbadData::throws);
    if (stream.version <= lastLiteralVersion) {
        doublePercents(text);
        keepInArenaInUse(text);
    }
    style.readFrom(stream);
    pattern.takeOver(text);
    // Most texts have no "%": shown as written, they show the kept pattern's own bytes.
    if (arenaIsInUse() && !pattern.isNull() && std::memchr(pattern.data, '%', static_cast<size_t>(pattern.length)) == nullptr) {
        // The shown text now points at the pattern's bytes, so it is set after the pattern took
        // the text over, and the pattern must not change while it is borrowed.
        shown.borrow(pattern.data, pattern.length);
        return;
    }
    shown.substitutePercent(pattern, gstr::emptyString);
    keepInArenaInUse(shown);
}

// The count of replacements goes back to the caller, which redraws when it is not zero.
int gindTextInfo::refreshText(gregister& reg) { return shown.substitutePercent(pattern, reg.getDisplayName()); }
