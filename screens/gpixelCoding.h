#pragma once
// The coding of every picture that screens draw (library file, station-file IMAGE block, the
// link): runs of 8-bit colour indices, two bytes each (the value, then the run length minus 1),
// row by row from the top, no run past a row's end, nothing before or after the runs. Values 0
// to 215 index the fixed 216-colour table; 255 is transparent; 216 to 254 are invalid.
//
// Sizes are checked before anything is allocated: |width| and |height| at most 32767, at most
// maxPicturePixels pixels, no more than two bytes of data per pixel (the longest valid coding)
// and no fewer than two per 256 pixels of each row (the shortest).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing.h"

constexpr int32_t maxPictureSide = 32767;
constexpr int64_t maxPicturePixels = int64_t{1} << 24;
constexpr uint8_t transparentPixel = 255;
constexpr int32_t pictureColourCount = 216;

// A picture's bitmaps: the colour indices (row by row, width bytes a row), the colour image
// drawn from them (transparent pixels black), and the mask (a set pixel is transparent), null
// when no pixel is transparent.
struct gimageBitmaps {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits;
    gbitmapObject colour;
    std::unique_ptr<gbitmapObject> mask;

    bool isTransparent(int32_t x, int32_t y) const { return mask && mask->at(x, y) != 0; }
};

// The colour of a table index (0 to 215).
gcolour pictureColour(uint8_t index);

// Whether a picture of that size with that much coded data may be decoded at all.
bool isPictureSizeAcceptable(int32_t width, int32_t height, uint64_t dataLength);

// Decodes; 1 with the record filled, 0 with the record untouched for data that are not
// exactly the runs of a width by height picture.
int buildBitmapFromData(gimageBitmaps& bitmaps, int32_t width, int32_t height, const uint8_t* data, uint32_t length);

// The greedy coding of the record (never longer than any valid coding of the same picture).
std::string encodeBitmapData(const gimageBitmaps& bitmaps);
