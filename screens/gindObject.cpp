/*
 * Supplies what indicators share: the common keywords and record fields, the checks in front of
 * draw, and the requests passed to the owner screen. Derived kinds call transmitState and
 * receiveState for bounds and user level, so the two must keep the same field order.
 */
#include "screens/gindObject.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gblinkThread.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"
#include "definition/gsignOnState.h"

int gindObject::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwUSER_LEVEL)
        return userLevel.parse(value);
    return gparseObject::setAttribute(token, value);
}

void gindObject::transmitState(gbyteStream& stream)
{
    bounds.writeTo(stream);
    userLevel.writeTo(stream);
}

void gindObject::receiveState(gbyteStream& stream)
{
    // Read into a local first, so bounds keeps its old value if reading the user level throws.
    grectangle area;
    area.readFrom(stream);
    userLevel.readFrom(stream);
    bounds = area;
}

gregister* gindObject::getCapabilities(int32_t& bits)
{
    bits = 0;
    return nullptr;
}

void gindObject::drawIfAllowed(gdrawContext& context, const gsignOnState& levels)
{
    if (!levels.reaches(userLevel.requiredLevel(levels)))
        return;
    if (!isVisible())
        return;
    if (!context.isVisible(bounds.toRect()))
        return;
    draw(context);
}

// The link must leave the blinking list before its memory goes, or the list would keep a dangling
// pointer.
gindBlinkableObject::~gindBlinkableObject() { setBlinking(0); }

void gindBlinkableObject::setRange(gregister*, double, double) {}

void gindBlinkableObject::resetRange(gregister*) {}

void gindBlinkableObject::queueRedraw(int32_t) { owner.queueChangedArea(bounds); }

void gindBlinkableObject::setBlinking(int32_t flag) { setLinkBlinking(blinkLink, flag); }

void gindBlinkableObject::setScreenAlarm(int32_t flag) { owner.setAlarm(flag); }
