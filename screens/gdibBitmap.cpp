/*
 * Loads 8-bit bitmaps, plain or run-length coded, from a file or a program resource into a picture
 * of full colours. Both sources end in loadPacked, which takes the info header, colour table and
 * pixels lying directly one after another; loadFile first checks and strips the file header.
 * Pixels pass through an array of colour indices, one byte each without row padding, before the
 * table turns them into colours. The stored colours and picture change only after every check has
 * passed, so a failed load keeps the earlier ones.
 */
#include "screens/gdibBitmap.h"

#include <algorithm>

#include "base/gfile.h"
#include "base/gfileName.h"
#include "resources/dibResources.h"

namespace {
// Both readers assemble little-endian values byte by byte, so neither the alignment of the data
// nor the machine's byte order matters. The caller checks that the bytes exist.
uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t dword(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Rows from the bottom as the data hold them; false when a run leaves the picture or the data
// end inside a code. Data that end without the end-of-bitmap code leave the rest at index 0.
bool decodeRunLength(const uint8_t* data, size_t length, int32_t width, int32_t height, std::vector<uint8_t>& rows)
{
    size_t at = 0;
    int32_t x = 0;
    int32_t y = 0;
    while (at + 2 <= length) {
        const uint8_t count = data[at];
        const uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            // x never exceeds width, so the difference cannot go negative. With width 10 and x at
            // 8, a run of 3 is refused because 2 pixels are left; runs do not wrap to the next
            // row.
            if (y >= height || count > width - x)
                return false;
            std::fill_n(rows.begin() + static_cast<ptrdiff_t>(y) * width + x, count, value);
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            // y may pass the last row here; that alone is no error, but a later run or delta is
            // then refused.
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            // A delta may land exactly on the right or top edge, since only pixels written there
            // would leave the picture.
            if (at + 2 > length || data[at] > width - x || data[at + 1] > height - y)
                return false;
            x += data[at];
            y += data[at + 1];
            at += 2;
            break;
        default: { // absolute: value bytes, padded to a word
            // A count of 5 occupies 6 bytes; the padding byte must be present too, but is not
            // copied.
            const size_t padded = value + (value & 1u);
            if (at + padded > length || y >= height || value > width - x)
                return false;
            std::copy_n(data + at, value, rows.begin() + static_cast<ptrdiff_t>(y) * width + x);
            x += value;
            at += padded;
            break;
        }
        }
    }
    // A single leftover byte is half a code and makes the data bad.
    return at == length;
}
}

bool gdibBitmap::loadFile(const std::string& path)
{
    gfile file;
    if (!file.open(gfileName(gstr(path.c_str())), gfile::modeRead, 1, 0))
        return false;
    const uint32_t length = file.getLength();
    // Guarantees that the header fields read below exist, and bounds the allocation.
    if (length < static_cast<uint32_t>(fileHeaderSize + infoHeaderSize + colourTableSize) || length > maxFileSize)
        return false;
    std::vector<uint8_t> bytes(length);
    if (file.read(bytes.data(), length) != length)
        return false;
    const uint8_t* header = bytes.data();
    if (header[0] != 'B' || header[1] != 'M')
        return false;
    // The pixels must follow the colour table directly and end within the file.
    const uint32_t fileSize = dword(header + 2);
    const uint32_t pixelsAt = dword(header + 10);
    if (pixelsAt != static_cast<uint32_t>(fileHeaderSize + infoHeaderSize + colourTableSize) || fileSize < pixelsAt ||
        fileSize > length)
        return false;
    // Bytes past the size stated in the header are ignored.
    return loadPacked(bytes.data() + fileHeaderSize, fileSize - fileHeaderSize);
}

bool gdibBitmap::loadResource(int id)
{
    const std::vector<uint8_t>* packed = findPackedBitmap(id);
    return packed && loadPacked(packed->data(), packed->size());
}

bool gdibBitmap::loadPacked(const uint8_t* bytes, size_t length)
{
    if (length < static_cast<size_t>(infoHeaderSize + colourTableSize))
        return false;
    const uint32_t headerSize = dword(bytes);
    const int32_t w = static_cast<int32_t>(dword(bytes + 4));
    const int32_t h = static_cast<int32_t>(dword(bytes + 8));
    const uint16_t planes = word(bytes + 12);
    const uint16_t bitsPerPixel = word(bytes + 14);
    const uint32_t coding = dword(bytes + 16);
    const uint32_t coloursUsed = dword(bytes + 32);
    if (headerSize != static_cast<uint32_t>(infoHeaderSize) || planes != 1 || bitsPerPixel != 8)
        return false;
    // Zero stands for a full table; a shorter one would move the pixels, which are looked for at a
    // fixed offset.
    if (coloursUsed != 0 && coloursUsed != static_cast<uint32_t>(colourCount))
        return false;
    // The range is checked before the height is negated, so the most negative value cannot
    // overflow.
    if (w <= 0 || w > maxSide || h == 0 || h < -maxSide || h > maxSide)
        return false;
    // A negative height marks rows stored from the top down; otherwise the bottom row comes first.
    const bool topDown = h < 0;
    const int32_t rowsCount = topDown ? -h : h;
    if (coding == runLength8 && topDown)
        return false;
    const uint8_t* pixels = bytes + infoHeaderSize + colourTableSize;
    const size_t pixelBytes = length - static_cast<size_t>(infoHeaderSize + colourTableSize);
    std::vector<uint8_t> rows;
    if (coding == uncompressed) {
        // Stored rows are padded to 4 bytes: a width of 5 takes 8, a width of 8 stays 8. The last
        // row needs its padding as well.
        const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
        if (stride * static_cast<size_t>(rowsCount) > pixelBytes)
            return false;
        rows.resize(static_cast<size_t>(w) * rowsCount);
        for (int32_t y = 0; y < rowsCount; ++y)
            std::copy_n(pixels + stride * y, w, rows.begin() + static_cast<ptrdiff_t>(y) * w);
    } else if (coding == runLength8) {
        // Filled with index 0 first, because deltas and early line ends skip pixels.
        rows.assign(static_cast<size_t>(w) * rowsCount, 0);
        if (!decodeRunLength(pixels, pixelBytes, w, rowsCount, rows))
            return false;
    } else {
        return false;
    }

    const uint8_t* table = bytes + infoHeaderSize;
    // Table entries are four bytes, in the order blue, green, red and one unused.
    for (int32_t i = 0; i < colourCount; ++i)
        colours[i] = rgbColour(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    picture = gbitmapObject{};
    picture.width = w;
    picture.height = rowsCount;
    picture.pixels.resize(rows.size());
    for (int32_t y = 0; y < rowsCount; ++y) {
        // The picture is kept top row first: of 3 rows stored bottom-up, row 0 comes from stored
        // row 2.
        const int32_t from = topDown ? y : rowsCount - 1 - y;
        for (int32_t x = 0; x < w; ++x)
            picture.pixels[static_cast<size_t>(y) * w + x] = colours[rows[static_cast<size_t>(from) * w + x]];
    }
    return true;
}
