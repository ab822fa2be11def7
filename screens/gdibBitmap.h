#pragma once
// An 8-bit device-independent bitmap with its 256 colours: the picture of the splash window,
// read from a bitmap file or from the program's own pictures.
//
// A file is taken only when it is exactly what the console draws: a 14-byte file header
// ("BM"), a 40-byte information header, a colour table of 256 entries (blue, green, red,
// unused) and the pixels right after it; 8 bits per pixel, one plane, uncompressed or
// run-length coded (8-bit runs, rows from the bottom). Every size the headers give is checked
// against the file's length before anything is allocated or copied: a colour table declared
// short, another header size, other bits per pixel, a height of zero, a size beyond
// maxSide, a pixel offset that is not the end of the colour table, or pixels that the data do
// not hold, and the file is refused (the object keeps what it held before).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/drawing.h"

class gdibBitmap {
public:
    static constexpr int32_t fileHeaderSize = 14;
    static constexpr int32_t infoHeaderSize = 40;
    static constexpr int32_t colourCount = 256;
    static constexpr int32_t colourTableSize = colourCount * 4;
    // Wider or higher pictures are no picture this console shows.
    static constexpr int32_t maxSide = 4096;
    // A larger file is refused before it is read.
    static constexpr uint32_t maxFileSize = 64u << 20;

    enum compression : uint32_t { uncompressed = 0, runLength8 = 1 };

    // True when the file held an 8-bit bitmap as above; it then replaces the picture.
    bool loadFile(const std::string& path);
    // The program's picture of that number; true when it exists and is an 8-bit bitmap.
    bool loadResource(int id);
    // A packed bitmap in memory (information header, colour table, pixels), checked as a
    // file's content after its file header.
    bool loadPacked(const uint8_t* bytes, size_t length);

    bool isLoaded() const { return picture.width > 0; }
    int32_t width() const { return picture.width; }
    int32_t height() const { return picture.height; }
    // The picture in its colours, rows from the top.
    const gbitmapObject& bitmap() const { return picture; }
    // The colour table: each entry's red, green and blue.
    const std::array<gcolour, colourCount>& palette() const { return colours; }

private:
    gbitmapObject picture;
    std::array<gcolour, colourCount> colours{};
};
