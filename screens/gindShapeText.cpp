/*
 * Holds a fixed text with its font value and box, draws it and passes it over the link. The
 * keywords must supply all three before isComplete agrees, and draw selects the style before it
 * lays the text out in the box.
 */
#include "screens/gindShapeText.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenKeywordValues.h"

int gindShapeText::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBOUNDS: return parseBoundsOnce(value, bounds, true);
    case kwTEXT: return parseTextOnce(value, text);
    case kwSTYLE: return style.parseOnce(value);
    default: return gindObject::setAttribute(token, value);
    }
}

int gindShapeText::isComplete() { return !bounds.isNull() && !text.isNull() && style.given && gindObject::isComplete(); }

void gindShapeText::draw(gdrawContext& context)
{
    style.select(context);
    context.drawText(text.c_str(), text.length, bounds.toRect());
}

void gindShapeText::transmitState(gbyteStream& stream)
{
    // The bounds are not among the fields written below: after the tag and common part come the
    // text and the style, which receiveState reads in that order.
    stream.writeByte(recordTag);
    gindObject::transmitState(stream);
    text.writeTo(stream);
    style.writeTo(stream);
}

void gindShapeText::receiveState(gbyteStream& stream)
{
    gindObject::receiveState(stream);
    text.readFrom(stream, gbadData::throws);
    style.readFrom(stream);
}
