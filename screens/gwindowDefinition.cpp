/*
 * Holds what the kinds of control window share: keyword parsing, the check of the user's level,
 * repainting and the common part of the link record. Keywords not known here pass on to
 * gparseObject.
 */
#include "screens/gwindowDefinition.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gscreenKeywordValues.h"
#include "definition/gsignOnState.h"

int gwindowDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwCAPTION: return parseTextOnce(value, caption);
    case kwBOUNDS: return parseBoundsOnce(value, bounds, false);
    case kwSCREEN_COLOR: return parseYesNo(value, screenColour);
    case kwUSER_LEVEL: return userLevel.parse(value);
    default: return gparseObject::setAttribute(token, value);
    }
}

void gwindowDefinition::setDefaults() { settleYesNo(screenColour, gyesNo::no); }

int gwindowDefinition::isComplete() { return !bounds.isNull(); }

bool gwindowDefinition::isAllowed(const gsignOnState& levels) const
{
    if (userLevel.kind == guserLevel::notGiven || userLevel.kind == userLevelNone)
        return true;
    return levels.reaches(userLevel.requiredLevel(levels));
}

void gwindowDefinition::redrawButton() const
{
    // The handle is loaded once, so the one tested is the one invalidated even if the
    // user-interface thread changes button in between.
    if (gwindowHandle b = button.load(); b != noWindow)
        gwindowPoster::current().invalidate(b, nullptr);
}

void gwindowDefinition::writeDefinition(gbyteStream& stream) const
{
    // The order must match readDefinition exactly. The fields carry no tags, and the user level
    // takes one byte or two depending on its kind, so a swap would misread all that follows.
    bounds.writeTo(stream);
    caption.writeTo(stream);
    stream.writeByte(screenColour != gyesNo::no ? 1 : 0);
    userLevel.writeTo(stream);
}

void gwindowDefinition::readDefinition(gbyteStream& stream)
{
    bounds.readFrom(stream);
    caption.readFrom(stream, gbadData::throws);
    screenColour = yesNoOf(stream.readByte() != 0);
    userLevel.readFrom(stream);
}
