/*
 * Holds the figure, line style and brush that the rectangle and the ellipse share, so the two
 * classes differ only in their drawing call and record tag. setDefaults works out bounds from the
 * figure and the line's reach, so it belongs after the keywords are parsed. Each draw selects the
 * styles first, because the drawing call itself is given only a rectangle.
 */
#include "screens/gindBoundedObject.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenKeywordValues.h"

int gindBoundedObject::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBOUNDS: return parseBoundsOnce(value, figure, true);
    case kwFILL_STYLE: return fill.parseOnce(value);
    case kwLINE_STYLE: return line.parseOnce(value);
    default: return gindObject::setAttribute(token, value);
    }
}

void gindBoundedObject::setDefaults()
{
    // Negative insets grow the figure: a reach of 2 turns 10..50 into 8..52.
    if (!figure.isNull() && line.isGiven())
        bounds = figure.inset(-line.reach(), -line.reach());
    gindObject::setDefaults();
}

int gindBoundedObject::isComplete() { return !figure.isNull() && line.isGiven() && fill.isGiven() && gindObject::isComplete(); }

void gindBoundedObject::transmitTagged(gbyteStream& stream, uint8_t tag)
{
    stream.writeByte(tag);
    gindObject::transmitState(stream);
    figure.writeTo(stream);
    line.writeTo(stream);
    fill.writeTo(stream);
}

void gindBoundedObject::receiveState(gbyteStream& stream)
{
    gindObject::receiveState(stream);
    figure.readFrom(stream);
    line.readFrom(stream);
    fill.readFrom(stream);
}

void gindBoundedObject::selectStyles(gdrawContext& context) const
{
    line.select(context);
    fill.select(context);
}

void gindShapeRectangle::draw(gdrawContext& context)
{
    selectStyles(context);
    context.drawRectangle(figure.toRect());
}

void gindShapeEllipse::draw(gdrawContext& context)
{
    selectStyles(context);
    context.drawEllipse(figure.toRect());
}
