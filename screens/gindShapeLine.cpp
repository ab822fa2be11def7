/*
 * Takes a segment from its two keywords, works out its area, draws it and passes it over the link.
 * Keywords fill the positions and the style, setDefaults needs both to make the area, and the two
 * link methods must keep the same field order.
 */
#include "screens/gindShapeLine.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenKeywordValues.h"

int gindShapeLine::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPOINTS: return parseBoundsOnce(value, points, false);
    case kwLINE_STYLE: return line.parseOnce(value);
    default: return gindObject::setAttribute(token, value);
    }
}

void gindShapeLine::setDefaults()
{
    // The negative inset grows the box: a reach of 2 asks for 2 more on each side. The positions
    // are normalised for the area alone, so drawing keeps their written order.
    if (!points.isNull() && line.isGiven())
        bounds = points.normalised().inset(-line.reach(), -line.reach());
    gindObject::setDefaults();
}

int gindShapeLine::isComplete() { return !points.isNull() && line.isGiven() && gindObject::isComplete(); }

void gindShapeLine::draw(gdrawContext& context)
{
    line.select(context);
    context.drawLine(points.x1, points.y1, points.x2, points.y2);
}

void gindShapeLine::transmitState(gbyteStream& stream)
{
    // receiveState does not read the tag: it has to be taken from the stream before that call.
    stream.writeByte(recordTag);
    gindObject::transmitState(stream);
    points.writeTo(stream);
    line.writeTo(stream);
}

void gindShapeLine::receiveState(gbyteStream& stream)
{
    gindObject::receiveState(stream);
    points.readFrom(stream);
    line.readFrom(stream);
    if (!line.isGiven())
        throw fsocketError::badData;
}
