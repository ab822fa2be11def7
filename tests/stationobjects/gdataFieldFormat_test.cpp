/*
 * Builds a gdataFieldFormat from TYPE and WIDTH lines and checks the bytes that encode() writes
 * for a 32-bit number. The other tests check how single lines are answered and which combinations
 * of type and width isComplete() takes. These are separate judgements: encode() is also run on
 * formats that are not complete, such as a BYTE of width 3. The allowance flag passed with a line
 * admits forms that are otherwise refused, here SIGNED types and FULL RIGHT.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/gstrBytes.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gdataFieldFormat.h"

namespace {

// A format as an owner leaves it at its END.
gdataFieldFormat formatOf(const char* type, const char* width, bool allowance = false)
{
    gdataFieldFormat f;
    EXPECT_EQ(setter::accepted, f.setAttribute(kwTYPE, gstr(type), allowance)) << type;
    if (width) {
        EXPECT_EQ(setter::accepted, f.setAttribute(kwWIDTH, gstr(width), allowance)) << width;
    }
    // Called last, when no WIDTH line can follow any more.
    f.setDefaultWidth();
    return f;
}

// Fields that are too narrow keep the low end of the number: 12345 in four decimal places gives
// 2345, and 298, which is 256 + 42, gives the byte 0x2A. A BCD width counts bytes of two digits,
// so 1234 in one byte leaves 0x34. A DECIMAL width of 0 means no padding and no cut.
TEST(gdataFieldFormat, Encode)
{
    struct row {
        const char* name;
        const char* type;
        const char* width;
        uint32_t value;
        // A std::string because the encoded bytes may include zeros. The rows that contain one
        // give the length as well, since a plain literal would end there.
        std::string bytes;
    } rows[] = {
        {"decimal zero", "DECIMAL", nullptr, 0, "0"},
        {"decimal all bits", "DECIMAL", "0", 4294967295u, "4294967295"},
        {"right with zeros", "DECIMAL", "4, RIGHT, 0", 42, "0042"},
        {"too wide keeps the low digits", "DECIMAL", "4, RIGHT, 0", 12345, "2345"},
        {"left with stars", "DECIMAL", "4, LEFT, *", 42, "42**"},
        {"exact width", "DECIMAL", "2, LEFT, *", 42, "42"},
        {"hex lower", "HEX, a", nullptr, 255, "ff"},
        {"hex upper", "HEX, \"A\"", nullptr, 255, "FF"},
        {"hex all bits", "HEX, A", nullptr, 0xDEADBEEF, "DEADBEEF"},
        {"binary", "BINARY", nullptr, 5, "101"},
        {"binary all bits", "BINARY", nullptr, 4294967295u, std::string(32, '1')},
        {"octal", "OCTAL", nullptr, 8, "10"},
        {"lo-hi", "MULTIBYTE LO-HI", "2", 0x1234, "\x34\x12"},
        {"hi-lo", "MULTIBYTE_HI-LO", "2", 0x1234, "\x12\x34"},
        {"lo-hi of three", "MULTIBYTE LO-HI", "3", 0x1234, std::string("\x34\x12\x00", 3)},
        {"hi-lo of three", "MULTIBYTE_HI-LO", "3", 0x1234, std::string("\x00\x12\x34", 3)},
        {"lo-hi drops high bytes", "MULTIBYTE LO-HI", "2", 0xABCD1234, "\x34\x12"},
        {"bcd", "BCD", "2", 1234, "\x12\x34"},
        {"bcd short value", "BCD", "2", 7, std::string("\x00\x07", 2)},
        {"bcd drops leading digits", "BCD", "1", 1234, "\x34"},
        {"byte", "BYTE", "1", 42, "\x2A"},
        {"byte keeps the low bits", "BYTE", "1", 298, "\x2A"},
        {"byte ignores the width", "BYTE", "3", 42, "\x2A"},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.bytes, bytesOf(formatOf(r.type, r.width).encode(r.value))) << r.name;
    // A format without a type encodes to nothing.
    EXPECT_EQ("", bytesOf(gdataFieldFormat().encode(42)));
    // As 32 bits -3 is 0xFFFFFFFD, and its two low bytes, low one first, are FD FF.
    EXPECT_EQ("\xFD\xFF", bytesOf(formatOf("SIGNED MULTIBYTE LO-HI", "2", true).encode(static_cast<uint32_t>(-3))));
}

// HEX needs exactly one letter, A or a, which selects the case of the digits. The two byte orders
// are spelled differently, MULTIBYTE LO-HI with a blank and MULTIBYTE_HI-LO with an underscore,
// and the words are read in either case.
TEST(gdataFieldFormat, TypeLines)
{
    struct row {
        const char* name;
        const char* value;
        bool allowance;
        int result;
    } rows[] = {
        {"hex without letter", "HEX", false, setter::badValue},
        {"hex with B", "HEX, B", false, setter::badValue},
        {"hex with a word", "HEX, AA", false, setter::badValue},
        {"hex with two letters", "HEX, A, a", false, setter::badValue},
        {"signed refused", "SIGNED BYTE", false, setter::badValue},
        {"signed multibyte refused", "SIGNED MULTIBYTE HI-LO", false, setter::badValue},
        {"signed allowed", "SIGNED MULTIBYTE LO-HI", true, setter::accepted},
        {"byte followed by more", "BYTE, 1", false, setter::badValue},
        {"not a type word", "LEFT", false, setter::badValue},
        {"not a word", "NIBBLE", false, setter::badValue},
        {"hi-lo needs its underscore", "MULTIBYTE HI-LO", false, setter::badValue},
        {"lower case", "multibyte_hi-lo", false, setter::accepted},
    };
    for (const row& r : rows) {
        gdataFieldFormat f;
        EXPECT_EQ(r.result, f.setAttribute(kwTYPE, gstr(r.value), r.allowance)) << r.name;
    }
    gdataFieldFormat f;
    EXPECT_EQ(setter::accepted, f.setAttribute(kwTYPE, gstr("HEX, a"), false));
    EXPECT_EQ('a', f.letter);
    EXPECT_EQ(setter::givenTwice, f.setAttribute(kwTYPE, gstr("BYTE"), false));
    EXPECT_EQ(setter::badValue, f.setAttribute(kwWIDTH, gstr("4, FULL RIGHT, 0"), false));
    // The same line was refused just before, and a refused WIDTH does not count as given, so it is
    // accepted now.
    EXPECT_EQ(setter::accepted, f.setAttribute(kwWIDTH, gstr("4, FULL RIGHT, 0"), true));
    // A keyword that is not the format's own is answered as unknown and not as a bad value, even
    // with the allowance.
    EXPECT_EQ(setter::unknown, f.setAttribute(kwDECIMALS, gstr("2"), true));
}

// BYTE needs a width of exactly 1, and BCD needs a width. MULTIBYTE takes 2 but not 5, and no
// alignment. DECIMAL may go without a width or have 0, but a real width needs its alignment and
// fill: "5" alone is incomplete, "5, RIGHT, 0" is complete.
TEST(gdataFieldFormat, Completeness)
{
    struct row {
        const char* name;
        const char* type;
        const char* width;
        int complete;
    } rows[] = {
        {"byte without width", "BYTE", nullptr, 0},
        {"byte of one", "BYTE", "1", 1},
        {"byte of two", "BYTE", "2", 0},
        {"multibyte of five", "MULTIBYTE LO-HI", "5", 0},
        {"multibyte of two", "MULTIBYTE_HI-LO", "2", 1},
        {"multibyte justified", "MULTIBYTE_HI-LO", "2, LEFT, x", 0},
        {"bcd without width", "BCD", nullptr, 0},
        {"bcd of one", "BCD", "1", 1},
        {"decimal without width", "DECIMAL", nullptr, 1},
        {"decimal of width 0", "DECIMAL", "0", 1},
        {"decimal bare width", "DECIMAL", "5", 0},
        {"decimal justified", "DECIMAL", "5, RIGHT, 0", 1},
        {"octal justified", "OCTAL", "5, LEFT, \" \"", 1},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.complete, formatOf(r.type, r.width).isComplete()) << r.name;
    EXPECT_EQ(0, gdataFieldFormat().isComplete());
}

}
