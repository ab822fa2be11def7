#pragma once
// The drawing information of a picture state (the BITMAP shape of BISTATE_IND and
// MULTISTATE_IND): IMAGE names the state's picture, required. An unknown name shows the
// library's default picture, whose name (null) is what the link then carries.
//
// Link form: the name of the picture found; a receiver looks it up in its own library.
#include "base/gstr.h"
#include "screens/gindObjectInfo.h"

class gbitmapEntry;

class gindImageInfo : public gindObjectInfo {
public:
    gbitmapEntry* picture = nullptr;  // the library's; null until looked up
    gstr imageName;  // null until IMAGE (and in a received state)

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return !imageName.isNull() && gindObjectInfo::isComplete(); }
    gbitmapEntry* getBitmap() const override { return picture; }
    // Looks the picture up again; 1 every time.
    int reloadImage() override;
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
};
