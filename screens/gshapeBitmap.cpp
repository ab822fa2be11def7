/*
 * Draws each state's picture at one shared position. The picture comes from the state, the
 * position from the shape, and both must be there before anything is drawn or covered.
 */
#include "screens/gshapeBitmap.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gindImageInfo.h"
#include "screens/gindShapeBitmap.h"

std::unique_ptr<gindObjectInfo> gshapeBitmap::createInfo() const { return std::make_unique<gindImageInfo>(); }

grectangle gshapeBitmap::extent(const gindObjectInfo& info) const
{
    const gbitmapEntry* picture = info.getBitmap();
    // The x value alone tells whether a position was given, as in isComplete.
    if (!picture || picture->bounds.isNull() || x == INT32_MAX)
        return grectangle();
    // Bounds are relative to the hot spot: (-8, -8) to (7, 7) at position (100, 50) covers (92,
    // 42) to (107, 57).
    return picture->bounds.offset(x, y);
}

void gshapeBitmap::draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo*) const
{
    const gbitmapEntry* picture = info.getBitmap();
    if (!picture || x == INT32_MAX)
        return;
    const grectangle& r = picture->bounds;
    // The bounds go unshifted, since the position is passed separately.
    context.drawBitmap(x, y, &picture->bitmaps.colour, picture->bitmaps.mask.get(), grect{r.x1, r.y1, r.x2, r.y2});
}

int gshapeBitmap::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwPOSITION)
        return setter::unknown;
    return parsePositionOnce(value, x, y);
}

void gshapeBitmap::writeTo(gbyteStream& stream) const
{
    stream.writeByte(type);
    stream.writeInt32(x);
    stream.writeInt32(y);
}

void gshapeBitmap::readFrom(gbyteStream& stream)
{
    x = stream.readInt32();
    y = stream.readInt32();
}
