// Font values, text styles, line styles and brushes: their station-file values and link forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "screens/gbrush.h"
#include "screens/gdrawContext.h"
#include "screens/gfontFamilies.h"
#include "screens/gfontStyle.h"
#include "screens/glineStyle.h"
#include "screens/gpatternBrushes.h"
#include "support/recordingContext.h"

namespace {
using bytes = std::vector<uint8_t>;

// The link form of a value as a plain list of bytes. The stream is flushed before its bytes are
// copied.
template <class valueType>
bytes written(const valueType& value)
{
    gmemoryStream out;
    value.writeTo(out);
    out.flush();
    return bytes(out.bytes(), out.bytes() + out.size());
}

// An exception from readFrom passes through, so that the caller can then check what the value
// still holds.
template <class valueType>
void readBytes(valueType& value, const bytes& b)
{
    gmemoryStream in;
    in.setBytes(b.data(), b.size());
    value.readFrom(in);
}

// The link form of a string: four bytes of head, high byte first, then the characters. The low
// half of the head is the length and the high half is the length combined with 0x5555 by exclusive
// or. For the seven letters of COURIER the head is 0x55520007. The length must fit in 16 bits.
bytes wire(const std::string& s)
{
    const auto n = static_cast<uint32_t>(s.size());
    const uint32_t head = ((n ^ 0x5555) << 16) | n;
    bytes b = {static_cast<uint8_t>(head >> 24), static_cast<uint8_t>(head >> 16), static_cast<uint8_t>(head >> 8),
               static_cast<uint8_t>(head)};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
}

TEST(gfontStyle, Values)
{
    // A result of 1 is a whole value, 2 a whole value with another item behind it, and 0 a
    // refusal. Items are stored as they are read, so a refused value keeps those before the bad
    // one: size 6 leaves COURIER and bold but no size. The style adds 1 for bold and 2 for italic.
    struct row {
        const char* value;
        int result; // of parse
        const char* family;
        int32_t style, size;
        gtextAlignment alignment;
    } rows[] = {
        {"courier, BOLD ITALIC, 12, RIGHT, 11-22-33", 1, "COURIER", 3, 12, gtextAlignment::right},
        {"\"SANS SERIF\", NORMAL, 7, CENTER, 00-00-00", 1, "SANS SERIF", 0, 7, gtextAlignment::centre},
        {"TIMES, ITALIC, 8, LEFT, 00-00-00, x", 2, "TIMES", 2, 8, gtextAlignment::left},
        {"Courier New, BOLD, 12, LEFT, 00-00-00", 0, "DEFAULT", 0, 0, gtextAlignment::left},
        {"COURIER, BOLD, 6, LEFT, 00-00-00", 0, "COURIER", 1, 0, gtextAlignment::left},
        {"COURIER, HEAVY, 12, LEFT, 00-00-00", 0, "COURIER", 0, 0, gtextAlignment::left},
        {"COURIER, BOLD, 12, MIDDLE, 00-00-00", 0, "COURIER", 1, 12, gtextAlignment::left},
        {"COURIER, BOLD, 12, LEFT", 0, "COURIER", 1, 12, gtextAlignment::left},
    };
    for (const row& r : rows) {
        gfontStyle f;
        const char* next = nullptr;
        EXPECT_EQ(r.result, f.parse(r.value, next)) << r.value;
        EXPECT_STREQ(r.family, f.family->word().c_str()) << r.value;
        EXPECT_EQ(r.style, f.style) << r.value;
        EXPECT_EQ(r.size, f.size) << r.value;
        EXPECT_EQ(r.alignment, f.alignment) << r.value;
        // Whoever draws with a style must expect a null font after a refusal, even though family
        // and style may be filled in.
        EXPECT_EQ(r.result != 0, f.font != nullptr) << r.value << ": the font is built only for a whole value";
    }
    // parseOnce has answers of its own: 0 for accepted, 3 for an item too many, 4 for a value
    // already given. The refusal with 3 does not use up the one chance, so the next call is
    // accepted.
    gfontStyle once;
    EXPECT_EQ(3, once.parseOnce(gstr("TIMES, ITALIC, 8, LEFT, 00-00-00, x"))) << "a sixth item";
    EXPECT_EQ(0, once.parseOnce(gstr("TIMES, ITALIC, 8, LEFT, 00-00-00")));
    EXPECT_EQ(4, once.parseOnce(gstr("TIMES, ITALIC, 8, LEFT, 00-00-00")));
}

TEST(gfontStyle, TheFontFollowsTheStyleAndTheFamilyItsFace)
{
    gfontStyle f;
    const char* next = nullptr;
    ASSERT_EQ(1, f.parse("HELVETICA, BOLD ITALIC, 14, CENTER, 11-22-33", next));
    ASSERT_NE(nullptr, f.font);
    EXPECT_EQ(700, f.font->weight);
    EXPECT_TRUE(f.font->italic);
    EXPECT_EQ(14, f.font->height);
    EXPECT_EQ("Arial", f.font->face);
    // The three pairs are red, green and blue in hexadecimal; the palette flag is added to the
    // colour.
    EXPECT_EQ(rgbColour(0x11, 0x22, 0x33) | paletteRelative, f.textColour);
    EXPECT_EQ(gfontStyle::initialFormat | dtCenter, f.format);

    gfontStyle g;
    ASSERT_EQ(1, g.parse("HELVETICA, NORMAL, 14, LEFT, 11-22-33", next));
    EXPECT_EQ(400, g.font->weight);
    EXPECT_FALSE(g.font->italic);
    // Different weights and slants must not end up sharing one font.
    EXPECT_NE(f.font, g.font);
}

TEST(gtextStyle, ColourWordAndAlignment)
{
    gtextStyle t;
    // Word break is set beforehand to show that only the alignment bits change.
    t.format = dtWordBreak | dtRight;
    // The colour word holds blue, green and red from the top down, with a low byte that is
    // ignored: 0x11223344 gives red 0x33, green 0x22 and blue 0x11. Alignment 3 is outside the
    // enumeration, hence the cast.
    t.set(defaultFontFamily(), 3, 10, static_cast<gtextAlignment>(3), 0x11223344);
    EXPECT_EQ(0x33u, colourRed(t.textColour));
    EXPECT_EQ(0x22u, colourGreen(t.textColour));
    EXPECT_EQ(0x11u, colourBlue(t.textColour));
    EXPECT_EQ(dtWordBreak, t.format) << "alignment 3 is left; the other bits stay";
    EXPECT_EQ(700, t.font->weight);
    EXPECT_TRUE(t.font->italic);
    t.setAlignment(gtextAlignment::centre);
    EXPECT_EQ(dtWordBreak | dtCenter, t.format);

    recordingContext dc;
    gdrawContext context(dc);
    // The format goes to the context and the font to the device beneath it, so both are checked.
    t.select(context);
    EXPECT_EQ(dtWordBreak | dtCenter, context.textFormat());
    EXPECT_EQ(t.font, dc.font);
}

TEST(gfontStyle, LinkForm)
{
    gfontStyle f;
    ASSERT_EQ(0, f.parseOnce(gstr("COURIER, BOLD, 12, RIGHT, 0A-0B-0C")));
    bytes expected = wire("COURIER");
    // After the family come the style, the size in four bytes with the high byte first, and the
    // alignment. Then a 1 says that a colour follows, as red, green and blue.
    for (uint8_t b : {1, 0, 0, 0, 12, 2, 1, 0x0A, 0x0B, 0x0C})
        expected.push_back(b);
    EXPECT_EQ(expected, written(f));

    // A family this console does not know is DEFAULT; the rest arrives as sent.
    bytes unknown = wire("FANTAISIE");
    // Italic, size 9, centred; the final 0 means no colour, and no colour bytes follow.
    for (uint8_t b : {2, 0, 0, 0, 9, 1, 0})
        unknown.push_back(b);
    gfontStyle back;
    readBytes(back, unknown);
    EXPECT_EQ(&defaultFontFamily(), back.family);
    EXPECT_EQ(2, back.style);
    EXPECT_EQ(9, back.size);
    EXPECT_EQ(gtextAlignment::centre, back.alignment);
    EXPECT_TRUE(back.font->italic);

    // Style 4 and alignment 3 are each one past the last valid number. The other fields are good,
    // so each record fails for a single reason.
    for (auto [style, alignment] : {std::pair<uint8_t, uint8_t>{4, 0}, {0, 3}}) {
        bytes bad = wire("COURIER");
        for (uint8_t b : {style, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{12}, alignment, uint8_t{0}})
            bad.push_back(b);
        gfontStyle kept;
        EXPECT_THROW(readBytes(kept, bad), fsocketError);
        // Reading from the link checks the whole record before it stores anything, unlike parse,
        // which keeps the items before the bad one.
        EXPECT_EQ(0, kept.size) << "nothing stored";
    }
}

TEST(glineStyle, ValuesAndLinkForm)
{
    // Here a refusal leaves both style and width at 0, even when the style word was good, as in
    // the row with width 0. The width is limited to the signed range although its type is
    // unsigned: 2147483648 is refused.
    struct row {
        const char* value;
        int result;
        int32_t style;
        uint32_t width;
    } rows[] = {
        {"SOLID, 1, 00-00-00", 1, 1, 1},          {"BREAK LINE, 3, FF-00-00", 1, 5, 3}, {"DOTTED, 2, 00-00-00, x", 2, 3, 2},
        {"DOTTED, 0, 00-00-00", 0, 0, 0},         {"WAVY, 2, 00-00-00", 0, 0, 0},       {"SOLID, 2", 0, 0, 0},
        {"SOLID, 2147483648, 00-00-00", 0, 0, 0},
    };
    for (const row& r : rows) {
        glineStyle l;
        const char* next = nullptr;
        EXPECT_EQ(r.result, l.parse(r.value, next)) << r.value;
        EXPECT_EQ(r.style, l.style) << r.value;
        EXPECT_EQ(r.width, l.width) << r.value;
    }
    glineStyle l;
    ASSERT_EQ(0, l.parseOnce(gstr("DASHED, 3, 01-02-03")));
    EXPECT_EQ(4, l.parseOnce(gstr("SOLID, 1, 00-00-00")));
    // The reach is half the width, rounded up: (3 + 1) / 2 = 2. Extents are grown by it.
    EXPECT_EQ(2, l.reach());
    ASSERT_NE(nullptr, l.pen);
    EXPECT_EQ(3, l.pen->width);
    // Style, width in four bytes, a 1 for a colour that follows, then its three parts. A style
    // that was not given is the single byte 0.
    EXPECT_EQ((bytes{2, 0, 0, 0, 3, 1, 1, 2, 3}), written(l));
    EXPECT_EQ((bytes{0}), written(glineStyle()));

    glineStyle back;
    readBytes(back, written(l));
    EXPECT_EQ(l.pen, back.pen) << "the same pen of the cache";
    // The braces list the bytes, so bytes{6} is one byte of value 6. The first record has an
    // unknown style; the second has a good style but a width of 0.
    for (const bytes& bad : {bytes{6}, bytes{1, 0, 0, 0, 0, 0}}) {
        glineStyle kept;
        EXPECT_THROW(readBytes(kept, bad), fsocketError);
        EXPECT_FALSE(kept.isGiven());
    }
}

TEST(gbrush, ValuesAndLinkForm)
{
    // The link form starts with the kind. A pattern adds its number and two colours, each with a
    // leading 1; a colour pattern adds only its number. Pattern numbers end at 21 and colour
    // pattern numbers at 4, so 22 and 5 are refused.
    struct row {
        const char* value;
        int result;
        int32_t kind;
        bytes link;
    } rows[] = {
        {"EMPTY", 1, gbrush::empty, {1}},
        {"COLOR, 10-20-30", 1, gbrush::colourFill, {2, 1, 0x10, 0x20, 0x30}},
        {"PATTERN, 21, 00-00-00, FF-FF-FF", 1, gbrush::pattern, {3, 0, 0, 0, 21, 1, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF}},
        {"COLOR PATTERN, 4", 1, gbrush::colourPattern, {4, 0, 0, 0, 4}},
        {"EMPTY, x", 2, gbrush::empty, {1}},
        {"PATTERN, 22, 00-00-00, FF-FF-FF", 0, 0, {}},
        {"COLOR PATTERN, 5", 0, 0, {}},
        {"PATTERN, 1, 00-00-00", 0, 0, {}},
        {"COLOR", 0, 0, {}},
        {"SOLID, 10-20-30", 0, 0, {}},
    };
    for (const row& r : rows) {
        gbrush b;
        const char* next = nullptr;
        EXPECT_EQ(r.result, b.parse(r.value, next)) << r.value;
        EXPECT_EQ(r.kind, b.kind) << r.value;
        // A refused brush keeps kind 0, which the link does not accept either, so there is no
        // round trip to check.
        if (!r.result)
            continue;
        EXPECT_EQ(r.link, written(b)) << r.value;
        gbrush back;
        readBytes(back, r.link);
        EXPECT_EQ(r.link, written(back)) << r.value;
        // Both ways must lead to the same shared brush object, not merely to an equal one.
        EXPECT_EQ(b.brush, back.brush) << r.value;
    }
    gbrush once;
    ASSERT_EQ(0, once.parseOnce(gstr("EMPTY")));
    EXPECT_EQ(4, once.parseOnce(gstr("EMPTY")));

    // Kinds 0 and 5 lie just outside the valid range, and pattern 22 is one past the last. The
    // last record's number is negative when read as signed, so a check of the upper limit alone
    // would let it through.
    for (const bytes& bad : {bytes{0}, bytes{5}, bytes{3, 0, 0, 0, 22, 0, 0}, bytes{4, 0xFF, 0, 0, 0}}) {
        gbrush kept;
        EXPECT_THROW(readBytes(kept, bad), fsocketError);
        EXPECT_FALSE(kept.isGiven());
    }
}

TEST(gbrush, APatternDrawsInItsTwoColours)
{
    gbrush b;
    const char* next = nullptr;
    ASSERT_EQ(1, b.parse("PATTERN, 16, 11-22-33, 44-55-66", next));
    // The number in the value is the index into the table, counted from 0.
    EXPECT_EQ(&patternBitmaps()[16], b.brush);
    recordingContext dc;
    gdrawContext context(dc);
    b.select(context);
    EXPECT_EQ(b.brush, dc.brush);
    // Colours are recorded in hexadecimal as blue, green, red beneath the palette flag, so
    // 11-22-33 appears as 2332211. The first colour of the value becomes the text colour and the
    // second the background.
    EXPECT_EQ((std::vector<std::string>{"selectBrush", "setBackgroundColour 2665544", "setTextColour 2332211"}), dc.calls)
        << "clear bits in the foreground (text) colour, set bits in the background";
}

TEST(gbrush, AColourPatternDrawsWithItsTile)
{
    const auto& tiles = colourTileBrushes();
    ASSERT_EQ(5u, tiles.size());
    // The loop goes through the table itself, so each tile is reached by its number in the station
    // file.
    for (uint32_t i = 0; i < tiles.size(); ++i) {
        gbrush b;
        const char* next = nullptr;
        const std::string value = "COLOR PATTERN, " + std::to_string(i);
        ASSERT_EQ(1, b.parse(value.c_str(), next));
        EXPECT_EQ(&tiles[i], b.brush) << i;
        EXPECT_EQ(gbrushKind::tile, tiles[i].kind) << i;
        ASSERT_NE(nullptr, tiles[i].tile) << i;
        // The tile with index 2 is 10 by 10 and the others 8 by 8, so code using them cannot
        // assume one size.
        EXPECT_EQ(i == 2 ? 10 : 8, tiles[i].tile->width) << i;
        EXPECT_EQ(tiles[i].tile->width, tiles[i].tile->height) << i;
        EXPECT_FALSE(tiles[i].tile->monochrome) << i;
        gbrush back;
        readBytes(back, written(b));
        EXPECT_EQ(b.brush, back.brush) << "read from the link, the same tile";
    }
    EXPECT_NE(tiles[0].tile, tiles[1].tile);
}

TEST(patternBitmaps, TheTwentyTwoPatterns)
{
    const auto& table = patternBitmaps();
    // The count is asserted first, because the rows below index up to 21.
    ASSERT_EQ(22u, table.size());
    struct row {
        uint32_t index;
        uint8_t rows[8];
    } rows[] = {
        {0, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},  {5, {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}},
        {16, {0xFE, 0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D}}, {20, {0x2E, 0xCE, 0xD1, 0xDC, 0x3B, 0x8B, 0x73, 0x74}},
        {21, {0x74, 0x73, 0x8B, 0x3B, 0xDC, 0xD1, 0xCE, 0x2E}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(gbrushKind::pattern, table[r.index].kind);
        // Each pattern is eight rows of one byte. The order of the table matters as much as its
        // contents: station files and the link name a pattern by its index.
        EXPECT_EQ(0, std::memcmp(r.rows, table[r.index].pattern, 8)) << r.index;
    }
}
