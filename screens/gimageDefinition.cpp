/*
 * Gathers one image's coded data, rectangle and length, decodes them at the end of the block and
 * hands the picture to the image library. BOUNDS and SIZE fill a shared entry while BITMAP lines
 * feed the decoder, in whatever order they come. setDefaults does the decoding and sets the
 * entered flag, so it must run before isComplete, which relies on that flag. A final pass under
 * the station lock drops the definitions and lets the screens reload.
 */
#include "screens/gimageDefinition.h"

#include <vector>

#include "base/gstr.h"
#include "base/jhash.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationBounds.h"
#include "definition/gstationLock.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gpixelCoding.h"
#include "screens/gimageTable.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

gimageDefinition::gimageDefinition() = default;

gimageDefinition::~gimageDefinition() = default;

gdatabaseTableType* gimageDefinition::getClass() const { return &imageType; }

gbitmapEntry& gimageDefinition::pictureToFill()
{
    if (!picture)
        picture = std::make_unique<gbitmapEntry>(name);
    return *picture;
}

int gimageDefinition::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBITMAP:
        // A length of zero or less is passed as 0; cast directly, -1 would become 4294967295.
        decoder.put(reinterpret_cast<const uint8_t*>(value.c_str()), static_cast<uint32_t>(value.length > 0 ? value.length : 0));
        // More data than the largest picture's longest coding is no picture: it is not kept.
        if (decoder.available() > 2 * maxPicturePixels)
            return refuseBeyond(gstationBound::pictureSize);
        return setter::accepted;
    case kwBOUNDS: {
        // The entry alone proves nothing, since SIZE may have made it; only a rectangle that is
        // not null shows an earlier BOUNDS.
        if (picture && !picture->bounds.isNull())
            return setter::givenTwice;
        grectangle given;
        const char* next = nullptr;
        if (given.parse(value.c_str(), next) != 1)
            return setter::badValue;
        pictureToFill().bounds = given;
        return setter::accepted;
    }
    case kwSIZE: {
        if (sizeGiven)
            return setter::givenTwice;
        uint32_t length = 0;
        // Zero is refused because setDefaults takes a dataLength of 0 to mean that SIZE is
        // missing.
        if (parseUnsigned(value.c_str(), length) != 1 || length == 0)
            return setter::badValue;
        pictureToFill().dataLength = length;
        sizeGiven = 1;
        return setter::accepted;
    }
    default: return gdefinitionObject::setAttribute(token, value);
    }
}

void gimageDefinition::setDefaults()
{
    gdefinitionObject::setDefaults();
    // Each early return from here on leaves entered at 0, which makes the block incomplete.
    if (!picture || picture->dataLength == 0 || picture->bounds.isNull())
        return;
    gbitmapEntry& p = *picture;
    // Checked before the buffer is made: SIZE may not exceed what the bounds can need. The
    // block is then incomplete, and the reader says why.
    if (!isPictureSizeAcceptable(p.width(), p.height(), p.dataLength)) {
        refuseBeyond(gstationBound::pictureSize);
        return;
    }
    decoder.close();
    std::vector<uint8_t> data(p.dataLength);
    // Fewer decoded bytes than SIZE end the attempt, while surplus bytes are ignored: with SIZE
    // 100, 80 bytes fail and 120 supply their first 100.
    if (decoder.get(data.data(), p.dataLength) != p.dataLength)
        return;
    if (!p.setPixels(data.data(), p.dataLength))
        return;
    p.dataOffset = gbitmapEntry::decoded;
    p.name = name;
    // The first picture of a name keeps its place. A later one stays with its definition and is
    // destroyed along with it.
    if (imageLibrary.find(p.name))
        return;
    // The move leaves picture null, so the library is the sole owner from here.
    imageLibrary.enter(std::move(picture));
    entered = 1;
}

int gimageDefinition::isComplete() { return entered ? gdefinitionObject::isComplete() : 0; }

void releaseImageDefinitions()
{
    gmutexLock hold(stationLock);
    imageLibrary.adoptStationImages();
    // The definitions' destructors drop the pictures that never entered.
    imageTable.deleteAllEntries();
    jhashIterator it(screenTable);
    jhashKeyedObject* element = nullptr;
    while (it.get(element))
        jhashTypedTable<gscreen>::elementOf(element)->reloadImages();
    // The library's file stays open until the last screen has reloaded its images.
    imageLibrary.closeFile();
}
