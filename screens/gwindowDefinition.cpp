#include "screens/gwindowDefinition.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gsecurityLevels.h"

int gwindowDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwCAPTION: {
        if (!caption.isNull())
            return setter::givenTwice;
        gstr text;
        if (!text.interpret(value.c_str()))
            return setter::badValue;
        // An empty caption is a caption: it is no longer null.
        if (text.isNull())
            text = gstr::emptyString;
        caption = std::move(text);
        return setter::accepted;
    }
    case kwBOUNDS: {
        if (!bounds.isNull())
            return setter::givenTwice;
        grectangle r;
        const char* next = nullptr;
        if (r.parse(value.c_str(), next) != 1)
            return setter::badValue;
        bounds = r;
        return setter::accepted;
    }
    case kwSCREEN_COLOR:
        return parseBooleanKeyword(value, screenColour, kwYES, kwNO);
    case kwUSER_LEVEL:
        return userLevel.parse(value);
    default:
        return gparseObject::setAttribute(token, value);
    }
}

void gwindowDefinition::setDefaults()
{
    if (screenColour == -1)
        screenColour = 0;
}

int gwindowDefinition::isComplete()
{
    return !bounds.isNull();
}

bool gwindowDefinition::isAllowed(const gsecurityLevels& levels) const
{
    if (userLevel.kind == guserLevel::notGiven || userLevel.kind == 1)
        return true;
    return levels.reaches(userLevel.requiredLevel(levels));
}

void gwindowDefinition::redrawButton() const
{
    if (gwindowHandle b = button.load(); b != noWindow)
        gwindowPoster::current().invalidate(b, nullptr);
}

void gwindowDefinition::writeDefinition(gbyteStream& stream) const
{
    bounds.writeTo(stream);
    caption.writeTo(stream);
    stream.writeByte(screenColour ? 1 : 0);
    userLevel.writeTo(stream);
}

void gwindowDefinition::readDefinition(gbyteStream& stream)
{
    bounds.readFrom(stream);
    caption.readFrom(stream, true);
    screenColour = stream.readByte() ? 1 : 0;
    userLevel.readFrom(stream);
}
