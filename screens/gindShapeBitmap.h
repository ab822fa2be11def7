#pragma once
// BITMAP (record tag 3): one picture of the image library drawn with its hot spot at POSITION.
// IMAGE names the picture (an unknown name shows the library's default picture) and both
// keywords are required. The area is the picture's rectangle around the position, known once
// the picture was looked up (reloadImages: after the station file was read and whenever the
// library is read again, which redraws the old area and the new).
//
// Record: the tag, the indicator's common part, x and y (32-bit each), the picture's name.
#include <climits>
#include <cstdint>

#include "base/gstr.h"
#include "screens/gindObject.h"

class gbitmapEntry;
class gbitmapHashtable;

// POSITION: "x, y", two integers with a comma, blanks allowed around either; x may not be
// INT_MAX, which stands for not given. 4 when x was given before, 3 for anything else.
int parsePositionOnce(const gstr& value, int32_t& x, int32_t& y);
// IMAGE: a picture's name, one non-empty text, once. 4 when given before, 3 for an empty or
// unreadable name (the field is then left null).
int parseImageNameOnce(const gstr& value, gstr& imageName);

// The library the screens of the owner's station draw from.
gbitmapHashtable& imageLibraryOf(const gscreen& screen);

class gindShapeBitmap : public gindObject {
public:
    static constexpr uint8_t recordTag = 3;
    using gindObject::gindObject;

    int32_t x = INT32_MAX; // INT32_MAX until POSITION
    int32_t y = INT32_MAX;
    gbitmapEntry* picture = nullptr; // the library's; null until looked up
    gstr imageName;                  // null until IMAGE

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    void receiveState(gbyteStream& stream) override;
    void reloadImages() override;

private:
    void redrawArea() const;
};
