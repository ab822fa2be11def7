/*
 * Keeps a picture's name together with the library entry found for it, so that the entry can be
 * looked up again later. A received name is tied to the library it was read for.
 */
#include "screens/gindImageInfo.h"

#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gindShapeBitmap.h"

int gindImageInfo::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwIMAGE)
        return gindObjectInfo::setAttribute(token, value);
    return parseImageNameOnce(value, imageName);
}

int gindImageInfo::reloadImage()
{
    picture = (pictures ? *pictures : imageLibrary).getBitmap(imageName);
    return 1;
}

void gindImageInfo::writeTo(gbyteStream& stream) const
{
    const gbitmapEntry* found = picture ? picture : imageLibrary.getBitmap(imageName);
    found->name.writeTo(stream);
}

void gindImageInfo::readFrom(gbyteStream& stream) { readFromStation(stream, imageLibrary); }

void gindImageInfo::readFromStation(gbyteStream& stream, gbitmapHashtable& library)
{
    gstr name;
    name.readFrom(stream, gbadData::throws);
    // Kept by pointer for reloadImage, so the library must outlive this state.
    pictures = &library;
    // Looked up before the name is moved away below.
    picture = library.getBitmap(name);
    imageName = std::move(name);
}
