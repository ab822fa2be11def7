// The picture coding: exact bytes of small pictures, the colour table, round trips of a table
// of shapes, and the data that must not decode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/gpixelCoding.h"

namespace {
// Takes ints so that values above 127 can be listed without a narrowing error. Zero bytes, which
// stand for runs of one pixel, stay in the string because its length comes from push_back and not
// from a terminator.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// A picture from its indices (255 transparent), through the decoder of its own greedy coding.
gimageBitmaps picture(int32_t width, int32_t height, const std::vector<uint8_t>& indices)
{
    // Codes one run per pixel, the second byte being the run length minus one. {5, 5, 255} goes in
    // as 5 0 5 0 255 0, so a test that expects 5 1 255 0 back proves that the encoder merges runs
    // itself. indices must hold at least width * height entries.
    std::string data;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            data.push_back(static_cast<char>(indices[static_cast<size_t>(y * width + x)]));
            data.push_back(0);
        }
    gimageBitmaps b;
    // EXPECT and not ASSERT, since ASSERT can only leave a function that returns void. After a
    // failure the caller still gets the record.
    EXPECT_EQ(1, buildBitmapFromData(b, width, height, reinterpret_cast<const uint8_t*>(data.data()),
                                     static_cast<uint32_t>(data.size())));
    return b;
}

int decode(gimageBitmaps& b, int32_t width, int32_t height, const std::string& data)
{
    return buildBitmapFromData(b, width, height, reinterpret_cast<const uint8_t*>(data.data()),
                               static_cast<uint32_t>(data.size()));
}

// The first byte of a mask row as the monochrome bitmap holds it: bit 7 - x for pixel x.
int firstMaskByte(const gimageBitmaps& b)
{
    int byte = 0;
    // Stops at the width, so the bits beyond a narrow picture stay 0. For three pixels with the
    // last one transparent, only x = 2 sets a bit: 0x80 >> 2 = 0x20.
    for (int32_t x = 0; x < std::min(b.width, 8); ++x)
        if (b.isTransparent(x, 0))
            byte |= 0x80 >> x;
    return byte;
}
}

TEST(gpixelCoding, ThreePixelsWithATransparentOneCodeAsTwoRuns)
{
    gimageBitmaps b = picture(3, 1, {5, 5, 255});
    EXPECT_EQ(bytes({5, 1, 255, 0}), encodeBitmapData(b));
    ASSERT_NE(nullptr, b.mask);
    EXPECT_EQ(0x20, firstMaskByte(b));
    EXPECT_EQ(pictureColour(5), b.colour.at(0, 0));
    EXPECT_EQ(rgbColour(0, 0, 0), b.colour.at(2, 0)); // transparent pixels are black under the mask
}

TEST(gpixelCoding, ALongRowSplitsIntoRunsOf256)
{
    // 300 = 256 + 44, and with lengths stored minus one that gives the bytes 255 and 43. No pixel
    // is transparent, so no mask is made.
    gimageBitmaps b = picture(300, 1, std::vector<uint8_t>(300, 17));
    EXPECT_EQ(bytes({17, 255, 17, 43}), encodeBitmapData(b));
    EXPECT_EQ(nullptr, b.mask);
}

// The table is not a plain count through the colour cube: white sits at 5, and the last index,
// 215, is an ordinary colour. Index 216 is already refused by the decoder.
TEST(gpixelCoding, ColourTable)
{
    EXPECT_EQ(rgbColour(0, 0, 0), pictureColour(0));
    EXPECT_EQ(rgbColour(51, 51, 51), pictureColour(1));
    EXPECT_EQ(rgbColour(255, 255, 255), pictureColour(5));
    EXPECT_EQ(rgbColour(0, 0, 51), pictureColour(6));
    EXPECT_EQ(rgbColour(102, 51, 153), pictureColour(215));
}

TEST(gpixelCoding, DecodeOfEncodeIsTheIdentity)
{
    struct row {
        const char* name;
        int32_t width, height;
        std::vector<uint8_t> indices;
    };
    // The stripes are three pixels wide but a row has 40, so pixels 39 to 41 share the value 13
    // across a row end. The encoder has to break that run there, because the decoder refuses one
    // that crosses rows.
    std::vector<uint8_t> stripes(40 * 7), holes(9 * 9), wide(600 * 2);
    for (size_t i = 0; i < stripes.size(); ++i)
        stripes[i] = static_cast<uint8_t>((i / 3) % 216);
    for (size_t i = 0; i < holes.size(); ++i)
        holes[i] = (i % 4 == 0) ? 255 : static_cast<uint8_t>(i % 216);
    // One opaque row, then one wholly transparent. 600 pixels take three runs, 256 + 256 + 88,
    // whether the value is a colour or 255.
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = i < 600 ? 7 : 255;
    const row rows[] = {
        {"onePixel", 1, 1, {42}},
        {"oneTransparentPixel", 1, 1, {255}},
        {"stripesWithoutTransparency", 40, 7, stripes},
        {"scatteredTransparency", 9, 9, holes},
        {"rowsLongerThanARun", 600, 2, wide},
        {"emptyPicture", 0, 0, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // first comes from single-pixel runs and second from the encoder's merged ones; both must
        // give the same indices, colours and mask.
        gimageBitmaps first = picture(r.width, r.height, r.indices);
        const std::string coded = encodeBitmapData(first);
        gimageBitmaps second;
        ASSERT_EQ(1, decode(second, r.width, r.height, coded));
        EXPECT_EQ(first.bits, second.bits);
        EXPECT_EQ(first.colour.pixels, second.colour.pixels);
        EXPECT_EQ(first.mask != nullptr, second.mask != nullptr);
        if (first.mask) {
            EXPECT_EQ(first.mask->pixels, second.mask->pixels);
        }
        EXPECT_EQ(coded, encodeBitmapData(second));
    }
}

TEST(gpixelCoding, BadDataDoesNotDecodeAndLeavesTheRecord)
{
    struct row {
        const char* name;
        int32_t width, height;
        std::string data;
    };
    // Most rows break a single rule. In runCrossingARow the total is right, 3 + 1 = 4 pixels for 2
    // x 2, but the first run is longer than a row of two.
    const row rows[] = {
        {"value216", 2, 1, bytes({216, 1})},
        {"value254", 2, 1, bytes({254, 1})},
        {"runCrossingARow", 2, 2, bytes({3, 2, 3, 0})},
        {"oneByteMissing", 3, 1, bytes({5, 1, 255})},
        {"oneRunTooMany", 2, 1, bytes({5, 1, 6, 0})},
        {"oneByteLeftOver", 2, 1, bytes({5, 1, 0})},
        {"noDataForPixels", 2, 1, ""},
        {"negativeWidth", -2, 1, bytes({5, 1})},
        {"widthAboveTheBound", 40000, 1, bytes({5, 255})},
        {"tooManyPixels", 32767, 32767, bytes({5, 255})},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The record starts out holding a valid 1 x 1 picture, so a decoder that wrote to it
        // before finding the error would be caught by the checks on width and bits.
        gimageBitmaps b = picture(1, 1, {9});
        EXPECT_EQ(0, decode(b, r.width, r.height, r.data));
        EXPECT_EQ(1, b.width);
        EXPECT_EQ(std::vector<uint8_t>{9}, b.bits);
    }
}

TEST(gpixelCoding, SizeBounds)
{
    // The longest legal row at the highest legal size: 32767 pixels with a run of their own, two
    // bytes each.
    EXPECT_TRUE(isPictureSizeAcceptable(32767, 1, 2 * 32767));
    EXPECT_FALSE(isPictureSizeAcceptable(32768, 1, 2));
    EXPECT_FALSE(isPictureSizeAcceptable(4, 4, 33)); // more than two bytes a pixel
    EXPECT_FALSE(isPictureSizeAcceptable(8192, 8192, 2));
    EXPECT_TRUE(isPictureSizeAcceptable(0, 0, 0));
    EXPECT_FALSE(isPictureSizeAcceptable(4096, 4096, 2)); // fewer bytes than the rows need
    // Exactly the minimum: 300 pixels need two runs, so a row takes at least 4 bytes and two rows
    // take 8.
    EXPECT_TRUE(isPictureSizeAcceptable(300, 2, 8));
}
