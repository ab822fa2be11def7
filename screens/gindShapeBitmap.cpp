/*
 * Places one library picture on a screen. Keywords or a record give its name and position, and a
 * lookup in the station's library then sets picture, without which draw does nothing. reloadImages
 * also derives bounds from the picture, while receiveState takes them from the record.
 */
#include "screens/gindShapeBitmap.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "network/gremoteStation.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gdrawContext.h"
#include "screens/gscreen.h"

int parsePositionOnce(const gstr& value, int32_t& x, int32_t& y)
{
    // x alone marks the position as given, which is why INT32_MAX is refused for x but not for y.
    if (x != INT32_MAX)
        return setter::givenTwice;
    int32_t readX = 0, readY = 0;
    const char* next = nullptr;
    // The first item must return 2, with a comma after it, and the second 1, so "10, 20" passes
    // and "10" fails.
    if (parseIntegerItem(value.c_str(), next, readX) != 2 || readX == INT32_MAX)
        return setter::badValue;
    // The item reader takes blanks after the comma, as every other list of the station file does.
    if (parseIntegerItem(next, next, readY) != 1)
        return setter::badValue;
    // Stored only after both items were read, so a bad value leaves the position not given.
    x = readX;
    y = readY;
    return setter::accepted;
}

int parseImageNameOnce(const gstr& value, gstr& imageName)
{
    if (!imageName.isNull())
        return setter::givenTwice;
    gstr name;
    if (parseTextOnce(value, name) != setter::accepted || name.length == 0)
        return setter::badValue;
    imageName = std::move(name);
    return setter::accepted;
}

gbitmapHashtable& imageLibraryOf(const gscreen& screen)
{
    // A screen without a station uses the local library too.
    if (screen.station && screen.station != localStation)
        return screen.station->images();
    return imageLibrary;
}

int gindShapeBitmap::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwIMAGE: return parseImageNameOnce(value, imageName);
    case kwPOSITION: return parsePositionOnce(value, x, y);
    default: return gindObject::setAttribute(token, value);
    }
}

int gindShapeBitmap::isComplete() { return !imageName.isNull() && x != INT32_MAX && gindObject::isComplete(); }

void gindShapeBitmap::draw(gdrawContext& context)
{
    if (!picture)
        return;
    const grectangle& r = picture->bounds;
    context.drawBitmap(x, y, &picture->bitmaps.colour, picture->bitmaps.mask.get(), grect{r.x1, r.y1, r.x2, r.y2});
}

void gindShapeBitmap::redrawArea() const
{
    if (bounds.isNull() || owner.bounds.isNull())
        return;
    // Bounds are made relative to the owner's corner: x1 of 120 on a screen starting at 100
    // becomes 20.
    owner.window.redrawRect(bounds.normalised().offset(-owner.bounds.x1, -owner.bounds.y1));
}

void gindShapeBitmap::reloadImages()
{
    picture = imageLibraryOf(owner).getBitmap(imageName);
    // Redraws the old area before bounds changes; the second call covers the new one. With x at
    // 100, a picture whose x1 is -8 starts at 92.
    redrawArea();
    bounds = picture->bounds.isNull() ? grectangle() : picture->bounds.offset(x, y);
    redrawArea();
}

void gindShapeBitmap::transmitState(gbyteStream& stream)
{
    stream.writeByte(recordTag);
    gindObject::transmitState(stream);
    stream.writeInt32(x);
    stream.writeInt32(y);
    imageName.writeTo(stream);
}

void gindShapeBitmap::receiveState(gbyteStream& stream)
{
    gindObject::receiveState(stream);
    x = stream.readInt32();
    y = stream.readInt32();
    imageName.readFrom(stream, gbadData::throws);
    picture = imageLibraryOf(owner).getBitmap(imageName);
}
