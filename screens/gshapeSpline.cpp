/*
 * Keeps a Bezier curve as two point pairs, plus a box derived from them for redrawing. The box is
 * not updated by setAttribute: finish must run after POINTS, or extent has no curve to cover. A
 * record read from the link brings its box or has it computed at once.
 */
#include "screens/gshapeSpline.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gindObjectInfo.h"

std::unique_ptr<gindObjectInfo> gshapeSpline::createInfo() const { return std::make_unique<gindLineInfo>(); }

grectangle gshapeSpline::extent(const gindObjectInfo& info) const
{
    const int32_t reach = info.getLineInfo().reach();
    return bounds.inset(-reach, -reach);
}

void gshapeSpline::draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo*) const
{
    if (start.isNull() || end.isNull())
        return;
    info.getLineInfo().select(context);
    context.drawBezier({start.x1, start.y1}, {start.x2, start.y2}, {end.x1, end.y1}, {end.x2, end.y2});
}

int gshapeSpline::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwPOINTS)
        return setter::unknown;
    if (!start.isNull())
        return setter::givenTwice;
    return parsePoints(value, start, end);
}

int gshapeSpline::parsePoints(const gstr& value, grectangle& start, grectangle& end)
{
    grectangle first, second;
    const char* next = nullptr;
    // A result of 2 means that more text follows the first four integers, and 1 below that nothing
    // follows the second four, so seven or nine integers are refused.
    if (first.parse(value.c_str(), next) != 2)
        return setter::badValue;
    if (second.parse(next, next) != 1)
        return setter::badValue;
    // Stored only once both pairs have parsed, so a bad value does not make a later POINTS count
    // as given twice.
    start = first;
    end = second;
    return setter::accepted;
}

void gshapeSpline::finish()
{
    if (!start.isNull() && !end.isNull())
        bounds.setBezierBounds(start, end);
}

void gshapeSpline::writeTo(gbyteStream& stream) const
{
    stream.writeByte(type);
    start.writeTo(stream);
    end.writeTo(stream);
    if (static_cast<uint32_t>(stream.version) >= boundsVersion)
        bounds.writeTo(stream);
}

void gshapeSpline::readFrom(gbyteStream& stream)
{
    start.readFrom(stream);
    end.readFrom(stream);
    // The test must match the one in writeTo, or the fields after this shape would be read from
    // the wrong place.
    if (static_cast<uint32_t>(stream.version) >= boundsVersion)
        bounds.readFrom(stream);
    else
        finish();
}
