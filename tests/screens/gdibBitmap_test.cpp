// The 8-bit bitmap reader: files in every layout it takes, read back pixel for pixel; every
// damaged header or short file refused with the earlier picture kept; the built-in picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/dibResources.h"
#include "screens/gdibBitmap.h"
#include "support/tempdir.h"

namespace {
// Red equals the index, so no two entries share a colour and a pixel decoded with the wrong index
// cannot match by chance. Entry 4, for example, is (4, 251, 28).
std::array<gcolour, 256> testPalette()
{
    std::array<gcolour, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[i] = rgbColour(i, 255 - i, (i * 7) & 0xff);
    return p;
}

// A 5 x 3 picture: odd width (rows padded), runs and single pixels.
const std::vector<uint8_t> indices = {1, 1, 1, 2, 3, 4, 4, 4, 4, 4, 9, 8, 7, 6, 5};

// Stores v lowest byte first over four bytes that are already in the string. It never lengthens s,
// so at + 4 must not exceed its size.
void put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

// A bitmap file: the file header over a packed bitmap.
std::string bitmapFile(const std::vector<uint8_t>& packed)
{
    std::string file = "BM";
    file.resize(14, '\0');
    put32(file, 2, static_cast<uint32_t>(14 + packed.size()));
    // The pixels start after the 14-byte file header, the 40-byte information header and 256
    // colours of 4 bytes, at offset 1078.
    put32(file, 10, 14 + 40 + 1024);
    file.append(reinterpret_cast<const char*>(packed.data()), packed.size());
    return file;
}

std::string plainFile() { return bitmapFile(packBitmap(5, 3, testPalette(), indices, false)); }

// Offsets in a file.
constexpr size_t infoAt = 14;
constexpr size_t heightAt = infoAt + 8;
constexpr size_t pixelsAt = 14 + 40 + 1024;

// Expects the pixels row by row from the top, whatever order the file stored them in. A failed
// size check returns from this helper and so keeps the loop from indexing a picture of another
// size.
void expectTestPicture(const gdibBitmap& b)
{
    ASSERT_EQ(5, b.width());
    ASSERT_EQ(3, b.height());
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(testPalette()[indices[i]], b.bitmap().pixels[i]) << "pixel " << i;
    EXPECT_EQ(testPalette(), b.palette());
}
}

TEST(gdibBitmap, EveryLayoutItTakesReadsBackPixelForPixel)
{
    tempDir dir;
    std::string topDown = plainFile();
    // Rows from the top: the same picture with the rows in the other order and a negative height.
    {
        std::vector<uint8_t> flipped;
        // Takes rows 2, 1, 0 in turn. packBitmap stores its last row first, so giving it the
        // reversed picture puts the true top row first in the file.
        for (int row = 2; row >= 0; --row)
            flipped.insert(flipped.end(), indices.begin() + row * 5, indices.begin() + row * 5 + 5);
        topDown = bitmapFile(packBitmap(5, 3, testPalette(), flipped, false));
        // A negative height marks the rows as running from the top; -3 goes in as 0xFFFFFFFD.
        put32(topDown, heightAt, static_cast<uint32_t>(-3));
    }
    const struct {
        const char* name;
        std::string file;
    } rows[] = {
        {"uncompressed, rows from the bottom", plainFile()},
        {"uncompressed, rows from the top", topDown},
        {"8-bit runs", bitmapFile(packBitmap(5, 3, testPalette(), indices, true))},
    };
    for (const auto& r : rows) {
        // A fresh reader for each layout, so that a picture left by the previous row cannot
        // satisfy the checks.
        gdibBitmap b;
        ASSERT_TRUE(b.loadFile(dir.write("image.bmp", r.file))) << r.name;
        expectTestPicture(b);
    }
}

TEST(gdibBitmap, RunsInAbsoluteModeAndDeltasPlacePixels)
{
    // 4 x 2 from the bottom: row 0 absolute (3 bytes, padded), then a delta of one to the right
    // on the next row and a run of two; the rest stays colour 0.
    std::vector<uint8_t> packed = packBitmap(4, 2, testPalette(), std::vector<uint8_t>(8, 0), true);
    // Keeps the headers and colour table that packBitmap made and drops its pixel data, which the
    // hand-written runs below replace.
    packed.resize(40 + 1024);
    // 0,3 copies 7, 8 and 9, with a fourth byte to pad to an even count; 0,0 ends the row; 0,2,1,0
    // moves one right and none up; 2,5 writes two pixels of colour 5; 0,1 ends the picture.
    const uint8_t data[] = {0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 1, 0, 2, 5, 0, 1};
    packed.insert(packed.end(), std::begin(data), std::end(data));
    gdibBitmap b;
    ASSERT_TRUE(b.loadPacked(packed.data(), packed.size()));
    // Listed from the top row, while the data begin with the bottom one, so 7, 8, 9 come second
    // here.
    const gcolour expected[] = {0, 5, 5, 0, 7, 8, 9, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(testPalette()[expected[i]], b.bitmap().pixels[i]) << "pixel " << i;
}

TEST(gdibBitmap, DamagedFilesAreRefusedAndTheEarlierPictureStays)
{
    tempDir dir;
    // This helper and the next change one field of an otherwise good file, so that a refusal can
    // be put down to that field.
    auto changed = [](size_t at, uint32_t value) {
        std::string f = plainFile();
        put32(f, at, value);
        return f;
    };
    auto word16 = [](size_t at, uint16_t value) {
        std::string f = plainFile();
        f[at] = static_cast<char>(value);
        f[at + 1] = static_cast<char>(value >> 8);
        return f;
    };
    std::string runPastRow = bitmapFile(packBitmap(5, 3, testPalette(), indices, true));
    runPastRow[pixelsAt] = 6; // a run of 6 in a row of 5
    std::string runsFromTop = bitmapFile(packBitmap(5, 3, testPalette(), indices, true));
    put32(runsFromTop, heightAt, static_cast<uint32_t>(-3));
    std::string deltaOut = bitmapFile(packBitmap(5, 3, testPalette(), indices, true));
    // One to the right and nine up, in a picture of only three rows.
    const char delta[] = {0, 2, 1, 9};
    deltaOut.replace(pixelsAt, 4, delta, 4);
    // Rows of 5 pixels are padded to 8 bytes, so the data hold 24 bytes and a height of 4 or -4
    // would need 32. The lowest height, 0x80000000, has no positive counterpart in 32 bits, so it
    // cannot be handled by turning its sign.
    const struct {
        const char* name;
        std::string file;
    } rows[] = {
        {"empty file", ""},
        {"not a bitmap", std::string("GIF89a") + std::string(2000, 'x')},
        {"headers cut short", plainFile().substr(0, 60)},
        {"colour table cut short", plainFile().substr(0, 14 + 40 + 512)},
        {"short colour table declared", changed(infoAt + 32, 16)},
        {"information header of 12 bytes", changed(infoAt, 12)},
        {"information header of 108 bytes", changed(infoAt, 108)},
        {"24 bits per pixel", word16(infoAt + 14, 24)},
        {"4 bits per pixel", word16(infoAt + 14, 4)},
        {"two planes", word16(infoAt + 12, 2)},
        {"height of zero", changed(heightAt, 0)},
        {"rows from the top beyond the data", changed(heightAt, static_cast<uint32_t>(-4))},
        {"rows from the bottom beyond the data", changed(heightAt, 4)},
        {"height beyond any picture", changed(heightAt, 0x7fffffff)},
        {"lowest height", changed(heightAt, 0x80000000)},
        {"width of zero", changed(infoAt + 4, 0)},
        {"negative width", changed(infoAt + 4, static_cast<uint32_t>(-5))},
        {"truncated pixels", plainFile().substr(0, plainFile().size() - 1)},
        {"file size beyond the file", changed(2, static_cast<uint32_t>(plainFile().size() + 1))},
        {"file size before the pixels", changed(2, 100)},
        {"pixels away from the colour table", changed(10, pixelsAt + 4)},
        {"unknown compression", changed(infoAt + 16, 3)},
        {"run past the row's end", runPastRow},
        {"runs from the top", runsFromTop},
        {"delta out of the picture", deltaOut},
    };
    for (const auto& r : rows) {
        gdibBitmap b;
        // Loaded anew for each row: the check after the refusal must find this picture, palette
        // included, unchanged.
        ASSERT_TRUE(b.loadFile(dir.write("good.bmp", plainFile())));
        EXPECT_FALSE(b.loadFile(dir.write("bad.bmp", r.file))) << r.name;
        expectTestPicture(b);
    }
    // With no earlier picture to keep, a failed load leaves the reader unloaded.
    gdibBitmap b;
    EXPECT_FALSE(b.loadFile(dir.file("absent.bmp")));
    EXPECT_FALSE(b.isLoaded());
}

TEST(gdibBitmap, TheBuiltInSplashPictureIsAnEightBitRunLengthPicture)
{
    const std::vector<uint8_t>* packed = findPackedBitmap(splashPictureId);
    ASSERT_NE(nullptr, packed);
    // Offset 16 of the information header is the low byte of the compression field, where 1 means
    // 8-bit run-length coding.
    EXPECT_EQ(1u, (*packed)[16]) << "run-length coded";
    gdibBitmap b;
    ASSERT_TRUE(b.loadResource(splashPictureId));
    EXPECT_EQ(501, b.width());
    EXPECT_EQ(345, b.height());
    EXPECT_FALSE(b.loadResource(104));
}
