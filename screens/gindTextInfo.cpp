#include "screens/gindTextInfo.h"

#include "base/gbyteStream.h"
#include "base/gstrArena.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "screens/gscreenKeywordValues.h"

namespace {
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
    text.readFrom(stream, true);
    if (stream.version <= lastLiteralVersion)
        doublePercents(text);
    style.readFrom(stream);
    pattern = std::move(text);
    shown.substitutePercent(pattern, gstr::emptyString);
    keepInArenaInUse(pattern);
    keepInArenaInUse(shown);
}

int gindTextInfo::refreshText(gregister& reg) { return shown.substitutePercent(pattern, reg.getDisplayName()); }
