/*
 * Draws the splash picture in memory and packs it as an 8-bit bitmap, so that no picture file is
 * needed. The first lookup starts the work: a canvas of colour indices is painted from back to
 * front with filled rectangles and block letters, then its rows go with a palette through the
 * packer, which writes header, colours and pixels into one byte block. The result is kept and
 * later lookups return the same block.
 */
#include "resources/dibResources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {
// Writes the lowest byte first, as the bitmap header wants it, whatever the machine's own byte
// order: 2835 (0x0B13) in 4 bytes becomes 13 0B 00 00. The count may be at most 4, the width of
// value.
void putWord(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Capitals of 5 x 7 cells ('X' set), the dot one cell wide and the blank three: the letters
// the splash picture writes.
struct glyph {
    char letter;
    const char* rows[7];
};
// The seven rows of a letter must be equally long, because the first row's length is taken as the
// width of them all. A character without an entry is skipped in drawing and measuring alike, so
// new wording may need new letters here.
const glyph glyphs[] = {
    {'C', {".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX."}},
    {'D', {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'I', {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."}},
    {'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
    {'M', {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"}},
    {'N', {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'P', {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'S', {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."}},
    {'T', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."}},
    {'U', {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'V', {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
    {'.', {".", ".", ".", ".", ".", ".", "X"}},
    {' ', {"...", "...", "...", "...", "...", "...", "..."}},
};

const glyph* glyphOf(char c)
{
    for (const glyph& g : glyphs)
        if (g.letter == c)
            return &g;
    return nullptr;
}

class canvas {
public:
    canvas(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    // Right and bottom are exclusive, and the area is clipped to the canvas, so a shape may
    // overhang the edge; an empty or reversed area paints nothing.
    void fill(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t index)
    {
        for (int32_t y = std::max(top, 0); y < std::min(bottom, height); ++y)
            for (int32_t x = std::max(left, 0); x < std::min(right, width); ++x)
                pixels[static_cast<size_t>(y) * width + x] = index;
    }
    // Cells of scale pixels, one cell between letters.
    static int32_t textWidth(const char* text, int32_t scale)
    {
        int32_t w = 0;
        for (const char* c = text; *c; ++c)
            if (const glyph* g = glyphOf(*c))
                w += (static_cast<int32_t>(std::strlen(g->rows[0])) + 1) * scale;
        // Takes off the gap counted after the last letter. The title at scale 7 has six letters of
        // 42 and six dots of 14, 336 in all, so 329 remain. A text with no known letter gives
        // minus scale.
        return w - scale;
    }
    void text(const char* text, int32_t x, int32_t y, int32_t scale, uint8_t index)
    {
        for (const char* c = text; *c; ++c) {
            const glyph* g = glyphOf(*c);
            if (!g)
                continue;
            const int32_t cells = static_cast<int32_t>(std::strlen(g->rows[0]));
            for (int32_t row = 0; row < 7; ++row)
                for (int32_t col = 0; col < cells; ++col)
                    if (g->rows[row][col] == 'X')
                        fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, index);
            // Must advance just as textWidth counts, or centred text would shift.
            x += (cells + 1) * scale;
        }
    }
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
};

// Night blue growing lighter downwards, the product's name in white over its shadow, an amber
// rule, what the console is for, and a row of signal lamps.
std::vector<uint8_t> makeSplashPicture()
{
    constexpr int32_t w = 501;
    constexpr int32_t h = 345;
    constexpr uint8_t shades = 64;
    constexpr uint8_t white = 64, shadow = 65, amber = 66, green = 67, pale = 68;
    std::array<gcolour, 256> palette{};
    for (int i = 0; i < shades; ++i)
        palette[i] = rgbColour(8 + i * 22 / shades, 24 + i * 56 / shades, 60 + i * 90 / shades);
    palette[white] = rgbColour(255, 255, 255);
    palette[shadow] = rgbColour(4, 12, 30);
    palette[amber] = rgbColour(240, 170, 30);
    palette[green] = rgbColour(40, 200, 90);
    palette[pale] = rgbColour(180, 200, 225);

    canvas c(w, h);
    // Index 0 at the top grows to 344 * 64 / 345 = 63 at the bottom, just below 64, where the
    // fixed colours begin.
    for (int32_t y = 0; y < h; ++y)
        c.fill(0, y, w, y + 1, static_cast<uint8_t>(y * shades / h));
    const char* title = "M.O.R.V.I.K.";
    const int32_t titleX = (w - canvas::textWidth(title, 7)) / 2;
    // The shadow goes first so that the white letters cover it. With a width of 329 the title
    // starts at (501 - 329) / 2 = 86.
    c.text(title, titleX + 4, 99, 7, shadow);
    c.text(title, titleX, 95, 7, white);
    c.fill(60, 168, w - 60, 172, amber);
    const char* purpose = "SUPERVISION DE SITES";
    c.text(purpose, (w - canvas::textWidth(purpose, 3)) / 2, 190, 3, pale);
    constexpr int32_t lamps = 9, lampSide = 14, lampPitch = 30;
    const int32_t lampsX = (w - (lamps - 1) * lampPitch - lampSide) / 2;
    for (int32_t i = 0; i < lamps; ++i)
        c.fill(lampsX + i * lampPitch, 262, lampsX + i * lampPitch + lampSide, 262 + lampSide, i % 4 == 2 ? amber : green);
    c.fill(0, 0, w, 1, pale);
    c.fill(0, h - 1, w, h, pale);
    c.fill(0, 0, 1, h, pale);
    c.fill(w - 1, 0, w, h, pale);
    return packBitmap(w, h, palette, c.pixels, true);
}
}

// Expects at least width * height indices without row padding; the length is not checked here.
std::vector<uint8_t> packBitmap(int32_t width, int32_t height, const std::array<gcolour, 256>& palette,
                                const std::vector<uint8_t>& indices, bool runLength)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> data;
    // Rounds up to a multiple of 4: 501 becomes 504, so an uncompressed row gets 3 zero bytes.
    // Runs don't use it.
    const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
        if (!runLength) {
            data.insert(data.end(), row, row + width);
            data.resize(data.size() + stride - static_cast<size_t>(width), 0);
            continue;
        }
        for (int32_t x = 0; x < width;) {
            int32_t run = 1;
            // A run's length has to fit one byte, so 501 equal pixels become runs of 255 and 246.
            // Runs stop at the row's end.
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            data.push_back(static_cast<uint8_t>(run));
            data.push_back(row[x]);
            x += run;
        }
        // A count of zero is an escape: 0 0 ends the row, 0 1 below ends the picture.
        data.push_back(0);
        data.push_back(0);
    }
    if (runLength) {
        data.push_back(0);
        data.push_back(1);
    }
    // The pixels are packed before the header because their byte count is part of it.
    putWord(out, 40, 4);
    putWord(out, static_cast<uint32_t>(width), 4);
    putWord(out, static_cast<uint32_t>(height), 4);
    putWord(out, 1, 2);
    putWord(out, 8, 2);
    putWord(out, runLength ? 1 : 0, 4);
    putWord(out, static_cast<uint32_t>(data.size()), 4);
    putWord(out, 2835, 4); // 72 dots per inch
    putWord(out, 2835, 4);
    putWord(out, 256, 4);
    putWord(out, 0, 4);
    for (gcolour colour : palette) {
        out.push_back(static_cast<uint8_t>(colourBlue(colour)));
        out.push_back(static_cast<uint8_t>(colourGreen(colour)));
        out.push_back(static_cast<uint8_t>(colourRed(colour)));
        out.push_back(0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

const std::vector<uint8_t>* findPackedBitmap(int id)
{
    static const std::map<int, std::vector<uint8_t>> table = {
        {splashPictureId, makeSplashPicture()},
    };
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}
