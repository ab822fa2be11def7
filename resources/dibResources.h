#pragma once
// The program's 8-bit pictures as packed bitmaps: the 40-byte information header, 256
// colours (blue, green, red, unused) and the pixels, as bitmap resources hold them.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/drawing.h"

// The splash picture, 501 x 345, run-length coded.
constexpr int splashPictureId = 103;

// The picture of that number, or null when there is none.
const std::vector<uint8_t>* findPackedBitmap(int id);

// Packs colour indices (rows from the top, width bytes each) into a bottom-up packed bitmap,
// uncompressed (rows padded to 4 bytes) or in 8-bit runs.
std::vector<uint8_t> packBitmap(int32_t width, int32_t height, const std::array<gcolour, 256>& palette,
                                const std::vector<uint8_t>& indices, bool runLength);
