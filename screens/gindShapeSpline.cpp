/*
 * Takes a curve from its keywords, derives its area, draws it and passes it over the link. POINTS
 * fills the start and end pairs together, setDefaults turns them and the line's reach into the
 * area, and receiveState reads the fields in the order transmitState writes them, after the tag.
 */
#include "screens/gindShapeSpline.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gshapeSpline.h"

int gindShapeSpline::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPOINTS:
        // The start pair stands for both pairs here, in setDefaults and in isComplete, so the two
        // must be set together.
        if (!start.isNull())
            return setter::givenTwice;
        return gshapeSpline::parsePoints(value, start, end);
    case kwLINE_STYLE: return line.parseOnce(value);
    default: return gindObject::setAttribute(token, value);
    }
}

void gindShapeSpline::setDefaults()
{
    if (!start.isNull() && line.isGiven()) {
        grectangle curve;
        curve.setBezierBounds(start, end);
        // The box covers the bare curve, so it is grown by the line's reach for the stroke to fit.
        bounds = curve.inset(-line.reach(), -line.reach());
    }
    gindObject::setDefaults();
}

int gindShapeSpline::isComplete() { return !start.isNull() && line.isGiven() && gindObject::isComplete(); }

void gindShapeSpline::draw(gdrawContext& context)
{
    line.select(context);
    context.drawBezier({start.x1, start.y1}, {start.x2, start.y2}, {end.x1, end.y1}, {end.x2, end.y2});
}

void gindShapeSpline::transmitState(gbyteStream& stream)
{
    stream.writeByte(recordTag);
    gindObject::transmitState(stream);
    start.writeTo(stream);
    end.writeTo(stream);
    line.writeTo(stream);
}

void gindShapeSpline::receiveState(gbyteStream& stream)
{
    gindObject::receiveState(stream);
    start.readFrom(stream);
    end.readFrom(stream);
    line.readFrom(stream);
    if (!line.isGiven())
        throw fsocketError::badData;
}
