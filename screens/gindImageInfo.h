#pragma once
// The drawing information of a picture state (the BITMAP shape of BISTATE_IND and
// MULTISTATE_IND): IMAGE names the state's picture, required. An unknown name shows the
// library's default picture, whose name (null) is what the link then carries.
//
// Link form: the name of the picture found; a receiver looks it up in the library of the
// screen's station: a linked station's pictures are its own, not this console's.
#include "base/gstr.h"
#include "screens/gindObjectInfo.h"

class gbitmapEntry;
class gbitmapHashtable;

class gindImageInfo : public gindObjectInfo {
public:
    gbitmapEntry* picture = nullptr;      // the library's; null until looked up
    gstr imageName;                       // null until IMAGE; the received name in a received state
    gbitmapHashtable* pictures = nullptr; // where the name is looked up; null: imageLibrary

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return !imageName.isNull() && gindObjectInfo::isComplete(); }
    gbitmapEntry* getBitmap() const override { return picture; }
    // Looks the picture up again; 1 every time.
    int reloadImage() override;
    void writeTo(gbyteStream& stream) const override;
    // The name, looked up in imageLibrary.
    void readFrom(gbyteStream& stream) override;
    // The name, looked up in the library of the screen's station from then on.
    void readFromStation(gbyteStream& stream, gbitmapHashtable& library) override;
};
