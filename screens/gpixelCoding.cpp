/*
 * Decodes run-length coded pictures into colour indices, a colour image and an optional mask, and
 * codes them again. The size is checked against the amount of data first, then each run is checked
 * as it is read into local buffers. The caller's record is replaced at the end, once the whole
 * picture has proved valid. The 216 colours come from a table of digit triples that is built on
 * first use.
 */
#include "screens/gpixelCoding.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
// Three digits r g b a colour, each a step of 51, in index order.
constexpr const char* colourDigits = "000111222333444555001011010110100101002022020220200202"
                                     "003033030330300303004044040440400404005055050550500505"
                                     "115155151551511515225255252552522525335355353553533535"
                                     "445455454554544545012021120210201102023032230320302203"
                                     "034043340430403304045054450540504405145154451541514415"
                                     "245254452542524425345354453543534435013031130310301103"
                                     "024042240420402204035053350530503305135153351531513315"
                                     "235253352532523325112122121221211212113133131331311313"
                                     "114144141441411414224244242442422424334344343443433434"
                                     "014041140410401104015051150510501105025052250520502205"
                                     "125152251521512215124142241421412214134143341431413314"
                                     "234243342432423324223233232332322323123132231321312213";

// Index 6 has the digits 001 and so becomes red 0, green 0, blue 51.
const std::array<gcolour, pictureColourCount>& colourTable()
{
    static const std::array<gcolour, pictureColourCount> table = [] {
        std::array<gcolour, pictureColourCount> t{};
        for (int i = 0; i < pictureColourCount; ++i) {
            const char* d = colourDigits + 3 * i;
            t[static_cast<size_t>(i)] =
                rgbColour(51u * unsigned(d[0] - '0'), 51u * unsigned(d[1] - '0'), 51u * unsigned(d[2] - '0'));
        }
        return t;
    }();
    return table;
}
}

gcolour pictureColour(uint8_t index) { return index < pictureColourCount ? colourTable()[index] : rgbColour(0, 0, 0); }

bool isPictureSizeAcceptable(int32_t width, int32_t height, uint64_t dataLength)
{
    if (width < 0 || height < 0 || width > maxPictureSide || height > maxPictureSide)
        return false;
    const int64_t pixels = int64_t{width} * height;
    // Each row needs a run for every 256 pixels: fewer bytes cannot be the picture, and a
    // large size with little data would otherwise allocate the picture before failing.
    const int64_t fewest = 2 * ((int64_t{width} + 255) / 256) * height;
    // A picture of 300 by 10 needs 40 to 6000 bytes: two runs a row at the least, one run a pixel
    // at the most. A side of 0 passes with no data at all.
    return pixels <= maxPicturePixels && dataLength <= static_cast<uint64_t>(2 * pixels) &&
           dataLength >= static_cast<uint64_t>(fewest);
}

int buildBitmapFromData(gimageBitmaps& bitmaps, int32_t width, int32_t height, const uint8_t* data, uint32_t length)
{
    if (!isPictureSizeAcceptable(width, height, length))
        return 0;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> bits(pixels);
    std::vector<uint8_t> transparent(pixels);
    bool anyTransparent = false;
    size_t at = 0, read = 0;
    while (at < pixels) {
        // read stays within length, so the unsigned difference cannot wrap; a single byte left
        // over is refused here.
        if (length - read < 2)
            return 0;
        const uint8_t value = data[read];
        const size_t count = size_t{data[read + 1]} + 1;
        read += 2;
        if (value >= pictureColourCount && value != transparentPixel)
            return 0;
        // at is below pixels here, so width is not 0. With width 10 and at 23, 7 pixels are left
        // in the row; a longer run is refused, which also keeps the fills inside their buffers.
        const size_t leftInRow = static_cast<size_t>(width) - at % static_cast<size_t>(width);
        if (count > leftInRow)
            return 0;
        if (value == transparentPixel) {
            // bits keeps index 0 under a transparent pixel, which comes out black in the colour
            // image.
            std::fill_n(transparent.begin() + static_cast<ptrdiff_t>(at), count, uint8_t{1});
            anyTransparent = true;
        } else {
            std::fill_n(bits.begin() + static_cast<ptrdiff_t>(at), count, value);
        }
        at += count;
    }
    // Bytes left after the last pixel mean that the data are not this picture.
    if (read != length)
        return 0;

    gbitmapObject colour;
    colour.width = width;
    colour.height = height;
    colour.pixels.resize(pixels);
    for (size_t i = 0; i < pixels; ++i)
        colour.pixels[i] = colourTable()[bits[i]];
    std::unique_ptr<gbitmapObject> mask;
    if (anyTransparent) {
        mask = std::make_unique<gbitmapObject>();
        mask->width = width;
        mask->height = height;
        mask->monochrome = true;
        mask->pixels.assign(transparent.begin(), transparent.end());
    }
    // No check follows from here on, so data that are refused have left the old record whole.
    bitmaps.width = width;
    bitmaps.height = height;
    bitmaps.bits = std::move(bits);
    bitmaps.colour = std::move(colour);
    bitmaps.mask = std::move(mask);
    return 1;
}

std::string encodeBitmapData(const gimageBitmaps& bitmaps)
{
    std::string out;
    const int32_t width = bitmaps.width, height = bitmaps.height;
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        while (x < width) {
            auto valueAt = [&](int32_t px) {
                // The mask is asked first, because bits holds 0 for a transparent pixel and would
                // code it as black.
                return bitmaps.isTransparent(px, y)
                           ? transparentPixel
                           : bitmaps.bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(px)];
            };
            const uint8_t value = valueAt(x);
            int32_t count = 1;
            // The length byte holds 0 to 255, so a run stops at 256 pixels: a row of 300 equal
            // pixels gives two runs with length bytes 255 and 43.
            while (x + count < width && count < 256 && valueAt(x + count) == value)
                ++count;
            out.push_back(static_cast<char>(value));
            out.push_back(static_cast<char>(count - 1));
            x += count;
        }
    }
    return out;
}
