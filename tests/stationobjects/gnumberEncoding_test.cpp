/*
 * Checks how a number format is described by TYPE, WIDTH and LEADING lines and then used to read a
 * number from bytes. Lines go in through setAttribute, isComplete judges their combination, and
 * decode reads from a cursor within a given count of bytes. On success decode moves the cursor
 * behind what it used; on failure cursor and value stay as they were. The completeness and decode
 * tables share one builder.
 */
#include <gtest/gtest.h>

#include <string>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gnumberType.h"

namespace {

// Builds an encoding from its lines. A null argument leaves the line out, which differs from an
// empty quoted text: that gives the line with an empty set.
gnumberEncoding encodingOf(const char* type, const char* width, const char* leading = nullptr)
{
    gnumberEncoding e;
    EXPECT_EQ(setter::accepted, e.setAttribute(kwTYPE, gstr(type), true)) << type;
    if (width) {
        EXPECT_EQ(setter::accepted, e.setAttribute(kwWIDTH, gstr(width), true)) << width;
    }
    if (leading) {
        EXPECT_EQ(setter::accepted, e.setAttribute(kwLEADING, gstr(leading), true)) << leading;
    }
    // A width not given reads -1. It becomes 0 here, which for the text types means that the
    // digits themselves decide how many bytes are used.
    if (e.width == -1)
        e.width = 0;
    return e;
}

TEST(gnumberEncoding, Setter)
{
    gnumberEncoding e;
    // The last argument permits signed types: SIGNED BYTE fails with false, and the signed
    // multibyte type below passes with true. Refused lines leave type at 0, so a later TYPE is
    // still taken.
    EXPECT_EQ(setter::badValue, e.setAttribute(kwTYPE, gstr("SIGNED BYTE"), false));
    EXPECT_EQ(setter::badValue, e.setAttribute(kwTYPE, gstr("BYTE, x"), false));
    EXPECT_EQ(setter::badValue, e.setAttribute(kwTYPE, gstr("NUMERICAL VALUE"), false));
    EXPECT_EQ(0, e.type);
    EXPECT_EQ(setter::accepted, e.setAttribute(kwTYPE, gstr("SIGNED MULTIBYTE HI-LO"), true));
    EXPECT_EQ(numberType::signedMultibyteHiLo, e.type);
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwTYPE, gstr("BYTE"), true));

    EXPECT_EQ(setter::badValue, e.setAttribute(kwWIDTH, gstr("-1"), true));
    EXPECT_EQ(setter::badValue, e.setAttribute(kwWIDTH, gstr("3, \" \", more"), true));
    // Neither refusal may keep the 3 it could read, or the correct line below would be answered as
    // given twice.
    EXPECT_EQ(-1, e.width);
    EXPECT_EQ(setter::accepted, e.setAttribute(kwWIDTH, gstr("3, \" \""), true));
    EXPECT_EQ(std::string(" "), e.trailing.c_str());
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwWIDTH, gstr("3"), true));

    gnumberEncoding zero;
    // After a width of 0 the rest of the line does not matter: even an unclosed quote passes, and
    // trailing stays null. gfieldWidth is stricter and refuses 0, LEFT, x.
    EXPECT_EQ(setter::accepted, zero.setAttribute(kwWIDTH, gstr("0, whatever, \"unclosed"), true));
    EXPECT_EQ(0, zero.width);
    EXPECT_TRUE(zero.trailing.isNull());

    EXPECT_EQ(setter::badValue, e.setAttribute(kwLEADING, gstr("a, b"), true));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwLEADING, gstr("\"\""), true));
    // Empty but not null: null means not given, and decode treats the two differently, so they
    // must stay distinct.
    EXPECT_FALSE(e.leading.isNull());
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwLEADING, gstr("x"), true));
    EXPECT_EQ(setter::unknown, e.setAttribute(kwOFFSET, gstr("1"), true));
}

// Type and width have to agree: BYTE takes one byte, a multibyte type takes four but neither one
// nor five, and BCD needs a width and allows no leading or trailing set. DECIMAL may go without a
// width.
TEST(gnumberEncoding, Completeness)
{
    struct row {
        const char* name;
        const char* type;
        const char* width;
        const char* leading;
        int complete;
    } rows[] = {
        {"byte of one", "BYTE", "1", nullptr, 1},
        {"byte of two", "BYTE", "2", nullptr, 0},
        {"byte without width", "BYTE", nullptr, nullptr, 0},
        {"multibyte of four", "MULTIBYTE LO-HI", "4", nullptr, 1},
        {"multibyte of five", "MULTIBYTE LO-HI", "5", nullptr, 0},
        {"multibyte of one", "MULTIBYTE_HI-LO", "1", nullptr, 0},
        {"bcd", "BCD", "3", nullptr, 1},
        {"bcd with leading", "BCD", "2", "0", 0},
        {"bcd with trailing", "BCD", "2, x", nullptr, 0},
        {"decimal of any width", "DECIMAL", nullptr, "\"\"", 1},
        {"hex with trailing", "HEX", "4, \" \"", nullptr, 1},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.complete, encodingOf(r.type, r.width, r.leading).isComplete()) << r.name;
    EXPECT_EQ(0, gnumberEncoding().isComplete());
}

// Leading and trailing are sets of characters to pass over. Without a leading set nothing is
// skipped, so a blank before 7 fails; an empty set skips up to the first digit, so ab12 gives 12.
// With a fixed width, what follows the digits must belong to the trailing set, or may be anything
// if that set is empty: with blank and semicolon, "42; X" fails on the X, while "42; ;" passes and
// uses 5 bytes.
TEST(gnumberEncoding, Decode)
{
    struct row {
        const char* name;
        const char* type;
        const char* width;
        const char* leading;
        std::string bytes;
        // Limits the reading even when more digits follow: 1234 with 2 available gives 12.
        int32_t available; // -1: the whole text
        int result;
        // The bytes 01 02 03 are 0x030201, 197121, in lo-hi order and 0x010203, 66051, in hi-lo
        // order. 4294967295 is the largest value; one more fails instead of wrapping to 0.
        uint32_t value;
        int32_t moved;
    } rows[] = {
        {"byte", "BYTE", "1", nullptr, "\xFE", -1, 1, 254, 1},
        {"lo-hi of three", "MULTIBYTE LO-HI", "3", nullptr, std::string("\x01\x02\x03", 3), -1, 1, 197121, 3},
        {"hi-lo of three", "MULTIBYTE_HI-LO", "3", nullptr, std::string("\x01\x02\x03", 3), -1, 1, 66051, 3},
        {"hi-lo of four, all bits", "MULTIBYTE_HI-LO", "4", nullptr, "\xFF\xFF\xFF\xFF", -1, 1, 4294967295u, 4},
        {"too few bytes", "MULTIBYTE LO-HI", "2", nullptr, "\x01", -1, 0, 0, 0},
        {"bcd", "BCD", "2", nullptr, "\x12\x34", -1, 1, 1234, 2},
        {"bcd with a bad nibble", "BCD", "2", nullptr, std::string("\x1A\x00", 2), -1, 0, 0, 0},
        {"bcd above 32 bits", "BCD", "5", nullptr, "\x99\x99\x99\x99\x99", -1, 0, 0, 0},
        {"decimal stops at a non-digit", "DECIMAL", "0", nullptr, "0042X", 5, 1, 42, 4},
        {"decimal must fill its width", "DECIMAL", "5", nullptr, "0042X", 5, 0, 0, 0},
        {"empty trailing takes the rest", "DECIMAL", "5, \"\"", nullptr, "0042X", 5, 1, 42, 5},
        {"trailing set", "DECIMAL", "5, \" ;\"", nullptr, "42; X", 5, 0, 0, 0},
        {"trailing set fills", "DECIMAL", "5, \" ;\"", nullptr, "42; ;", 5, 1, 42, 5},
        {"empty leading skips to a digit", "DECIMAL", "0", "\"\"", "ab12", -1, 1, 12, 4},
        {"leading set", "DECIMAL", "0", "\"+ \"", " +7x", -1, 1, 7, 3},
        {"leading not given skips nothing", "DECIMAL", "0", nullptr, " 7", -1, 0, 0, 0},
        {"hex stops at G", "HEX", "0", nullptr, "1G", -1, 1, 1, 1},
        {"hex needs a digit", "HEX", "0", nullptr, "G1", -1, 0, 0, 0},
        {"hex of both cases", "HEX", "0", nullptr, "fF", -1, 1, 255, 2},
        {"binary stops at 2", "BINARY", "0", nullptr, "1012", -1, 1, 5, 3},
        {"octal stops at 8", "OCTAL", "0", nullptr, "178", -1, 1, 15, 2},
        {"decimal above 32 bits", "DECIMAL", "0", nullptr, "4294967296", -1, 0, 0, 0},
        {"decimal at 32 bits", "DECIMAL", "0", nullptr, "4294967295", -1, 1, 4294967295u, 10},
        {"fixed width beyond the bytes", "DECIMAL", "6, \"\"", nullptr, "12", -1, 0, 0, 0},
        {"variable width within available", "DECIMAL", "0", nullptr, "1234", 2, 1, 12, 2},
    };
    for (const row& r : rows) {
        gnumberEncoding e = encodingOf(r.type, r.width, r.leading);
        const char* start = r.bytes.data();
        const char* cursor = start;
        // A start value that no row expects, so a decode that writes to value and then fails is
        // noticed.
        uint32_t value = 7777;
        int32_t available = r.available < 0 ? static_cast<int32_t>(r.bytes.size()) : r.available;
        EXPECT_EQ(r.result, e.decode(cursor, available, value)) << r.name;
        EXPECT_EQ(r.result ? r.value : 7777u, value) << r.name;
        EXPECT_EQ(r.moved, cursor - start) << r.name;
    }
}

}
