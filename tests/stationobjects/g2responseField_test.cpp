/*
 * Checks how a g2responseField reads one number from the bytes of a reply: written decimal and hex
 * digits, BCD, and binary bytes in either order. A field is first defined by its keyword lines and
 * setDefaults, and can then decode many inputs. decode moves the caller's cursor past what it read
 * and also returns a mark for greater or less. On failure the cursor stays where it was, so a
 * caller can rely on its position in both cases.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/g2responseField.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A field given its lines (each taken) and its defaults, as its owner's END gives them.
void define(g2responseField& f, std::initializer_list<line> lines, bool allowMarkers = true)
{
    // setDefaults has to come last, because it fills in what the lines have left open. isComplete
    // is not asked here, so fields that lack a line can be built too.
    for (const line& l : lines)
        ASSERT_EQ(setter::accepted, f.setAttribute(l.first, gstr(l.second), allowMarkers)) << l.second;
    f.setDefaults();
}

// The result of one decode call; used is the number of bytes the cursor moved.
struct decoded {
    bool ok;
    double value;
    uint8_t mark;
    int64_t used;
};

decoded decode(const g2responseField& f, const std::string& bytes)
{
    const char* cursor = bytes.data();
    decoded d{false, 0, 0, 0};
    d.ok = f.decode(cursor, static_cast<int64_t>(bytes.size()), d.value, d.mark) == 1;
    // The cursor is passed by reference, so its distance from the start shows how much was
    // consumed, skipped characters and fill included.
    d.used = cursor - bytes.data();
    return d;
}

// DECIMALS divides by a power of ten even when the text has its own point: "1,234.5" with 2 gives
// 12.345. Reading stops at the first character that cannot belong to the number, so "-12x" uses 3
// bytes. A separator or point must be followed by a digit, or the whole field fails.
TEST(g2responseField, WrittenNumbers)
{
    g2responseField decimal;
    define(decimal, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, \",\", ."}, {kwDECIMALS, "2"}});
    g2responseField exponent;
    define(exponent, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}, {kwEXPONENT, "E+, E-"}});
    g2responseField bareE;
    // The plus text "E" is also the beginning of "E-". As it is tried first, "2E-1" matches "E",
    // then finds "-" where a digit is needed, and fails.
    define(bareE, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}, {kwEXPONENT, "E, E-"}});
    g2responseField hex;
    define(hex, {{kwTYPE, "HEX"}, {kwLEADING, "\"\""}});
    g2responseField marked;
    define(marked, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}, {kwGREATER_LESS, ">, <"}});
    g2responseField fixed;
    // With a width of 4 and a blank as fill, the rest of the width has to be blanks: "12  " uses
    // all 4 bytes, "12ab" fails, and so does "12 " with only 3 bytes.
    define(fixed, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "NONE, NONE, NONE, NONE"}, {kwWIDTH, "4, \" \""}});
    struct row {
        const char* name;
        // A reference, so the fields defined above must outlive the table. It lets many rows share
        // one field, which also shows that decode keeps nothing from one input to the next.
        const g2responseField& field;
        std::string bytes;
        decoded expected;
    } rows[] = {
        {"groups and a point", decimal, "1,234.5", {true, 12.345, 0, 7}},
        {"a number that begins with its point", decimal, ".5", {true, 0.005, 0, 2}},
        {"signed", decimal, "-12x", {true, -0.12, 0, 3}},
        {"two separators", decimal, "1,,2", {false, 0, 0, 0}},
        {"a trailing point", decimal, "12.", {false, 0, 0, 0}},
        {"a second point", decimal, "1.2.3", {false, 0, 0, 0}},
        {"no digit", decimal, "+", {false, 0, 0, 0}},
        {"a negative exponent", exponent, "1.5E-3", {true, 0.0015, 0, 6}},
        {"a positive exponent", exponent, "2E+2;", {true, 200, 0, 4}},
        {"an exponent without digits", exponent, "1.5E+", {false, 0, 0, 0}},
        {"a mark that fits no exponent", exponent, "1.5E", {true, 1.5, 0, 3}},
        {"an exponent beyond a double", exponent, "1E+400", {false, 0, 0, 0}},
        {"the plus text is tried first", bareE, "2E-1", {false, 0, 0, 0}},
        {"hex after skipped characters", hex, "xx1F", {true, 31, 0, 4}},
        {"hex digits end at G", hex, "1FG", {true, 31, 0, 2}},
        {"greater", marked, ">999", {true, 999, g2responseField::greater, 4}},
        {"less", marked, "<5", {true, 5, g2responseField::less, 2}},
        {"fixed width filled", fixed, "12  ", {true, 12, 0, 4}},
        {"fixed width not filled", fixed, "12ab", {false, 0, 0, 0}},
        {"fixed width beyond the bytes", fixed, "12 ", {false, 0, 0, 0}},
    };
    // Once an exponent text has matched, digits must follow: "1.5E+" fails. In "1.5E" neither "E+"
    // nor "E-" fits, so the number ends before the "E" after 3 bytes. An exponent too large for a
    // double, 1E+400, is a failure and not infinity.
    for (const row& r : rows) {
        decoded d = decode(r.field, r.bytes);
        EXPECT_EQ(r.expected.ok, d.ok) << r.name;
        // After a failure only the cursor is checked; the value and the mark have no agreed
        // content then.
        if (r.expected.ok) {
            EXPECT_DOUBLE_EQ(r.expected.value, d.value) << r.name;
            EXPECT_EQ(r.expected.mark, d.mark) << r.name;
            EXPECT_EQ(r.expected.used, d.used) << r.name;
        } else {
            EXPECT_EQ(0, d.used) << r.name << ": the cursor stays";
        }
    }
}

// The value must be the double nearest to what the field writes, exactly: an ANALOG element
// compares it with ==.
TEST(g2responseField, FractionsReadAsTheNearestDouble)
{
    g2responseField plain;
    define(plain, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, \",\", ."}});
    g2responseField twoDecimals;
    define(twoDecimals, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}, {kwDECIMALS, "2"}});
    g2responseField exponent;
    define(exponent, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}, {kwEXPONENT, "E+, E-"}, {kwDECIMALS, "1"}});
    g2responseField commaPoint;
    define(commaPoint, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, \" \", \",\""}});
    g2responseField bcd;
    define(bcd, {{kwTYPE, "BCD"}, {kwWIDTH, "2"}, {kwDECIMALS, "1"}});
    g2responseField longBcd;
    // Ten bytes hold twenty digits. The value 12345678901234567891 is above the largest signed
    // 64-bit number, 9223372036854775807, so the digits must not be collected in such a type.
    define(longBcd, {{kwTYPE, "BCD"}, {kwWIDTH, "10"}});
    g2responseField signedByte;
    define(signedByte, {{kwTYPE, "SIGNED BYTE"}, {kwWIDTH, "1"}, {kwDECIMALS, "1"}});
    g2responseField hex;
    define(hex, {{kwTYPE, "HEX"}, {kwDECIMALS, "1"}});
    struct row {
        const char* name;
        const g2responseField& field;
        std::string bytes;
        double expected;
    } rows[] = {
        {"0.3", plain, "0.3", 0.3},
        {"99.99", plain, "99.99", 99.99},
        {"a negative fraction", plain, "-0.7", -0.7},
        {"groups and a long fraction", plain, "1,234.123456789", 1234.123456789},
        {"only a fraction", plain, ".1", 0.1},
        {"more digits than a double holds", plain, "9007199254740993", 9007199254740992.0},
        {"decimals on a whole number", twoDecimals, "9999", 99.99},
        {"decimals on a fraction", twoDecimals, "33.3", 0.333},
        {"decimals and an exponent", exponent, "3E-1", 0.03},
        {"decimals and a positive exponent", exponent, "3E+1", 3.0},
        {"an exponent that underflows", exponent, "1E-400", 0.0},
        {"a comma for a point", commaPoint, "1 000,3", 1000.3},
        {"bcd with decimals", bcd, std::string("\x00\x03", 2), 0.3},
        {"bcd of twenty digits", longBcd, "\x12\x34\x56\x78\x90\x12\x34\x56\x78\x91", 12345678901234567891.0},
        {"a signed byte with decimals", signedByte, "\xFD", -0.3},
        {"hex with decimals", hex, "3", 0.3},
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, and rounds to the even neighbour
    // 9007199254740992. An exponent that is too small, 1E-400, is accepted as 0, unlike one that
    // is too large.
    for (const row& r : rows) {
        decoded d = decode(r.field, r.bytes);
        ASSERT_TRUE(d.ok) << r.name;
        // EXPECT_EQ and not EXPECT_DOUBLE_EQ, which would accept a neighbouring double and so hide
        // the very error this test looks for.
        EXPECT_EQ(r.expected, d.value) << r.name;
        EXPECT_EQ(static_cast<int64_t>(r.bytes.size()), d.used) << r.name;
    }
}

// Signed types extend the sign from the top bit of the given width: the three bytes 80 00 00 are
// 8388608 unsigned and -8388608 signed. LO-HI takes 34 12 as 0x1234, which is 4660. BCD reads two
// digits per byte and fails on a half byte above 9. Fewer bytes than the width are a failure, not
// a shorter number.
TEST(g2responseField, BinaryAndBcd)
{
    struct row {
        const char* name;
        const char* type;
        const char* width;
        // Values with zero bytes are built with an explicit length, because a plain literal would
        // end at its first zero.
        std::string bytes;
        bool ok;
        double value;
    } rows[] = {
        {"signed byte", "SIGNED BYTE", "1", "\xFF", true, -1},
        {"byte", "BYTE", "1", "\xFF", true, 255},
        {"signed 3 bytes extended", "SIGNED MULTIBYTE HI-LO", "3", std::string("\x80\x00\x00", 3), true, -8388608},
        {"signed 4 bytes", "SIGNED MULTIBYTE HI-LO", "4", std::string("\xFF\xFF\xFF\xFE", 4), true, -2},
        {"low byte first", "MULTIBYTE LO-HI", "2", "\x34\x12", true, 4660},
        {"shorter than the width", "MULTIBYTE LO-HI", "2", "\x34", false, 0},
        {"bcd", "BCD", "2", "\x12\x34", true, 1234},
        {"bcd with a digit above 9", "BCD", "1", "\x1A", false, 0},
        {"bcd shorter than the width", "BCD", "3", "\x12\x34", false, 0},
    };
    for (const row& r : rows) {
        g2responseField f;
        define(f, {{kwTYPE, r.type}, {kwWIDTH, r.width}});
        decoded d = decode(f, r.bytes);
        EXPECT_EQ(r.ok, d.ok) << r.name;
        if (r.ok) {
            EXPECT_DOUBLE_EQ(r.value, d.value) << r.name;
        }
    }
}

// Markers and separators depend on the caller: with allowMarkers false their keywords are unknown,
// which differs from a bad value. SYMBOLS needs four entries, each a single character or NONE, and
// EXPONENT needs two texts that are not empty.
TEST(g2responseField, LinesAndCompleteness)
{
    struct row {
        const char* name;
        int32_t token;
        const char* value;
        bool allowMarkers;
        int result;
    } rows[] = {
        {"decimals negative", kwDECIMALS, "-1", true, setter::badValue},
        {"decimals with more", kwDECIMALS, "1, 2", true, setter::badValue},
        {"exponent of one text", kwEXPONENT, "E", true, setter::badValue},
        {"exponent with an empty text", kwEXPONENT, "E, \"\"", true, setter::badValue},
        {"symbols three", kwSYMBOLS, "+, -, .", true, setter::badValue},
        {"symbols of two characters", kwSYMBOLS, "+, -, NONE, ..", true, setter::badValue},
        {"markers not allowed", kwGREATER_LESS, ">, <", false, setter::unknown},
        {"separator not allowed", kwSEPARATOR, ";", false, setter::unknown},
        {"separator", kwSEPARATOR, ";", true, setter::accepted},
        {"signed type", kwTYPE, "SIGNED BYTE", false, setter::accepted},
    };
    for (const row& r : rows) {
        // A new field for each row, so that an earlier line cannot turn the result into
        // givenTwice.
        g2responseField f;
        EXPECT_EQ(r.result, f.setAttribute(r.token, gstr(r.value), r.allowMarkers)) << r.name;
    }
    g2responseField twice;
    // 0 is also what DECIMALS becomes by default, so "given" has to be recorded separately from
    // the value for the second line to be recognised.
    EXPECT_EQ(setter::accepted, twice.setAttribute(kwDECIMALS, gstr("0"), false));
    EXPECT_EQ(setter::givenTwice, twice.setAttribute(kwDECIMALS, gstr("1"), false));
    EXPECT_EQ(setter::accepted, twice.setAttribute(kwSYMBOLS, gstr("NONE, -, NONE, ."), false));
    EXPECT_EQ(setter::givenTwice, twice.setAttribute(kwSYMBOLS, gstr("+, -, NONE, ."), false));

    // isComplete checks lines against the type: DECIMAL cannot do without SYMBOLS, while HEX
    // allows neither SYMBOLS nor EXPONENT. Each of these lines was accepted by itself.
    g2responseField noSymbols;
    define(noSymbols, {{kwTYPE, "DECIMAL"}});
    EXPECT_EQ(0, noSymbols.isComplete());
    g2responseField hexWithSymbols;
    define(hexWithSymbols, {{kwTYPE, "HEX"}, {kwSYMBOLS, "+, -, NONE, ."}});
    EXPECT_EQ(0, hexWithSymbols.isComplete());
    g2responseField hexWithExponent;
    define(hexWithExponent, {{kwTYPE, "HEX"}, {kwEXPONENT, "E+, E-"}});
    EXPECT_EQ(0, hexWithExponent.isComplete());
    g2responseField plain;
    define(plain, {{kwTYPE, "HEX"}});
    EXPECT_EQ(1, plain.isComplete());
    EXPECT_EQ(0, plain.decimals);
    EXPECT_EQ(gfillCharacter::givenNone, plain.greaterMark.state) << "a text field without marks";
}

// decode stops in front of the separator and leaves it to skipSeparator, so the two calls
// alternate on one cursor. The caller has to lower the number of bytes left itself: 5 at the
// start, 3 after "12" and 2 after ";".
TEST(g2responseField, SeparatorFollowsTheField)
{
    g2responseField f;
    define(f, {{kwTYPE, "DECIMAL"}, {kwSYMBOLS, "NONE, NONE, NONE, NONE"}, {kwSEPARATOR, "\";\""}});
    std::string bytes = "12;34";
    const char* cursor = bytes.data();
    double v = 0;
    uint8_t mark = 0;
    ASSERT_EQ(1, f.decode(cursor, 5, v, mark));
    EXPECT_EQ(1, f.skipSeparator(cursor, 3));
    ASSERT_EQ(1, f.decode(cursor, 2, v, mark));
    EXPECT_EQ(34, v);
    // The field has a separator, so its absence at the end of the bytes is reported as 0.
    EXPECT_EQ(0, f.skipSeparator(cursor, 0)) << "nothing left";
    g2responseField none;
    // Without a SEPARATOR line there is nothing to skip, and the call succeeds even when no byte
    // is left.
    EXPECT_EQ(1, none.skipSeparator(cursor, 0));
}

}
