/*
 * Gives rectangle and ellipse their common bounds, parsing and record, leaving each only its
 * drawing call and type byte. The geometry belongs to the shape, while line and fill come from the
 * state being drawn.
 */
#include "screens/gshapeBounded.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gdrawContext.h"
#include "screens/gindObjectInfo.h"
#include "screens/gscreenKeywordValues.h"

namespace {
void selectLineAndFill(gdrawContext& context, const gindObjectInfo& info)
{
    // Both must be selected before the drawing call, which is passed only the rectangle.
    info.getLineInfo().select(context);
    info.getFillInfo().select(context);
}
}

std::unique_ptr<gindObjectInfo> gshapeBounded::createInfo() const { return std::make_unique<gindLineFillInfo>(); }

grectangle gshapeBounded::extent(const gindObjectInfo& info) const
{
    const int32_t reach = info.getLineInfo().reach();
    // A negative inset grows the box: with reach 2, (10, 10) to (50, 30) becomes (8, 8) to (52,
    // 32).
    return bounds.inset(-reach, -reach);
}

int gshapeBounded::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwBOUNDS)
        return setter::unknown;
    return parseBoundsOnce(value, bounds, true);
}

void gshapeBounded::readFrom(gbyteStream& stream) { bounds.readFrom(stream); }

// The derived class passes its type, as this base has none.
void gshapeBounded::writeBounds(gbyteStream& stream, uint8_t type) const
{
    stream.writeByte(type);
    bounds.writeTo(stream);
}

void gshapeRectangle::draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo*) const
{
    selectLineAndFill(context, info);
    context.drawRectangle(bounds.toRect());
}

void gshapeEllipse::draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo*) const
{
    selectLineAndFill(context, info);
    context.drawEllipse(bounds.toRect());
}
