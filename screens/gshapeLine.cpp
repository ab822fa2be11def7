/*
 * Draws one segment in the state's own line style or, failing that, the shape's. Drawing and
 * extent both choose through lineOf, so the area covered matches the line drawn.
 */
#include "screens/gshapeLine.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gscreenKeywordValues.h"

std::unique_ptr<gindObjectInfo> gshapeLine::createInfo() const { return std::make_unique<gindLineStateInfo>(); }

const glineStyle& gshapeLine::lineOf(const gindObjectInfo& info) const
{
    const glineStyle& own = info.getLineInfo();
    return own.isGiven() ? own : line;
}

grectangle gshapeLine::extent(const gindObjectInfo& info) const
{
    if (points.isNull())
        return points;
    const int32_t reach = lineOf(info).reach();
    // Points keep the order written, so they are normalised before growing: (50, 10) to (10, 30)
    // with reach 1 covers (9, 9) to (51, 31).
    return points.normalised().inset(-reach, -reach);
}

void gshapeLine::draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo*) const
{
    if (points.isNull())
        return;
    lineOf(info).select(context);
    context.drawLine(points.x1, points.y1, points.x2, points.y2);
}

int gshapeLine::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwLINE_STYLE)
        return line.parseOnce(value);
    if (token != kwPOINTS)
        return setter::unknown;
    return parseBoundsOnce(value, points, false);
}

void gshapeLine::writeTo(gbyteStream& stream) const
{
    stream.writeByte(type);
    points.writeTo(stream);
    line.writeTo(stream);
}

void gshapeLine::readFrom(gbyteStream& stream)
{
    points.readFrom(stream);
    line.readFrom(stream);
    // A shape without a style would leave states that give none with nothing to fall back on, so
    // the record is refused.
    if (!line.isGiven())
        throw fsocketError::badData;
}
