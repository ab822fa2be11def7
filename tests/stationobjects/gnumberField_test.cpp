/*
 * Checks how a double is turned into the bytes to send: decimal text, digits in another base, or
 * binary bytes. Keyword lines fill a gnumberField, setDefaults closes it, isComplete tells whether
 * the lines fit together, and encode produces the bytes. Tables of lines go through closedField,
 * which takes these steps in that order. The answers of setAttribute are tested apart, because
 * some bad combinations are refused on the spot and others show only in isComplete.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "base/gstrBytes.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gnumberField.h"
#include "support/keywordLines.h"

namespace {

using line = std::pair<int32_t, const char*>;

// A field given its lines and closed as its owner closes it.
struct closedField {
    gnumberField field;
    // EXPECT rather than ASSERT, which returns from its function and does not compile in a
    // constructor. setDefaults comes after the last line and before the field is judged or used.
    closedField(std::initializer_list<line> lines)
    {
        for (const line& l : lines)
            EXPECT_EQ(setter::accepted, field.setAttribute(l.first, gstr(l.second))) << l.second;
        field.setDefaults();
    }
};

const line decimal{kwTYPE, "DECIMAL"};
// DECIMALS gives the count of digits and then the point character.
const line twoDecimals{kwDECIMALS, "2, ."};
// SYMBOLS names the plus sign, the minus sign and the group separator, in this order, and NONE
// leaves one out. Here a positive number goes without a sign.
const line minusOnly{kwSYMBOLS, "NONE, -, NONE"};

// Justification decides where the fill goes: RIGHT puts it between sign and digits, FULL RIGHT
// before the sign, LEFT behind the digits. -3.14159 with two decimals is -3.14, five characters,
// so a width of 8 leaves three to fill. Text that is too long loses its leading digits: 12345 in a
// width of 4 becomes 2345.
TEST(gnumberField, DecimalText)
{
    struct row {
        const char* name;
        // EXPONENT lists the exponent digits, the digits before the point, and the texts for
        // exponents from 0 up and below 0. With 2, 1, E+, E- the value 0.000123456 gives
        // 1.235E-04. 9.9996 rounds to 10.000 at three decimals, so the mantissa goes back to 1.000
        // and the exponent rises to 1.
        std::initializer_list<line> lines;
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Groups of three are counted
        // from the point in both directions, so 1234.5678 becomes 1 234,567 8. With the point set
        // to NONE the decimals are still sent, and 1.5 with two of them is 150. Infinity is sent
        // as zero.
        double value;
        const char* text;
    } rows[] = {
        {"right: sign, fill, digits",
         {decimal, {kwWIDTH, "8, RIGHT, 0"}, twoDecimals, {kwSYMBOLS, "NONE, -, NONE"}},
         -3.14159,
         "-0003.14"},
        {"full right: fill, sign, digits",
         {decimal, {kwWIDTH, "8, FULL RIGHT, \" \""}, twoDecimals, {kwSYMBOLS, "NONE, -, NONE"}},
         -3.14159,
         "   -3.14"},
        {"left: sign, digits, fill",
         {decimal, {kwWIDTH, "8, LEFT, *"}, twoDecimals, {kwSYMBOLS, "NONE, -, NONE"}},
         -3.14159,
         "-3.14***"},
        {"apostrophe groups", {decimal, {kwDECIMALS, "0"}, {kwSYMBOLS, "NONE, -, '"}}, 1234567, "1'234'567"},
        {"groups in the fraction too",
         {decimal, {kwDECIMALS, "4, \",\""}, {kwSYMBOLS, "NONE, -, \" \""}},
         1234.5678,
         "1 234,567 8"},
        {"plus sign on zero", {decimal, twoDecimals, {kwSYMBOLS, "+, -, NONE"}}, 0, "+0.00"},
        {"half rounds up", {decimal, {kwDECIMALS, "0"}, {kwSYMBOLS, "+, -, NONE"}}, 2.5, "+3"},
        {"negative half rounds away", {decimal, {kwDECIMALS, "0"}, {kwSYMBOLS, "+, -, NONE"}}, -2.5, "-3"},
        {"point NONE", {decimal, {kwDECIMALS, "2, NONE"}, {kwSYMBOLS, "NONE, NONE, NONE"}}, 1.5, "150"},
        {"too wide keeps the low digits",
         {decimal, {kwWIDTH, "4, RIGHT, 0"}, {kwDECIMALS, "0"}, {kwSYMBOLS, "NONE, NONE, NONE"}},
         12345,
         "2345"},
        {"negative without a minus symbol", {decimal, {kwDECIMALS, "0"}, {kwSYMBOLS, "+, NONE, NONE"}}, -7, "7"},
        {"exponent of a small value",
         {decimal, {kwDECIMALS, "3, ."}, {kwEXPONENT, "2, 1, \"E+\", \"E-\""}, minusOnly},
         0.000123456,
         "1.235E-04"},
        {"rounding carries into the exponent",
         {decimal, {kwDECIMALS, "3, ."}, {kwEXPONENT, "2, 1, \"E+\", \"E-\""}, minusOnly},
         9.9996,
         "1.000E+01"},
        {"exponent of zero", {decimal, {kwDECIMALS, "3, ."}, {kwEXPONENT, "2, 1, \"E+\", \"E-\""}, minusOnly}, 0, "0.000E+00"},
        {"two mantissa digits", {decimal, {kwDECIMALS, "1, ."}, {kwEXPONENT, "3, 2, e, e-"}, minusOnly}, 12345.678, "12.3e003"},
        {"exponent fills its width",
         {decimal, {kwWIDTH, "10, RIGHT, 0"}, twoDecimals, {kwEXPONENT, "2, 1, \"E+\", \"E-\""}, minusOnly},
         -1234,
         "-01.23E+03"},
        {"not finite sends zero", {decimal, {kwDECIMALS, "0"}, {kwSYMBOLS, "+, -, NONE"}}, 1.0 / 0.0, "+0"},
    };
    for (const row& r : rows) {
        closedField f(r.lines);
        EXPECT_EQ(1, f.field.isComplete()) << r.name;
        EXPECT_EQ(std::string(r.text), bytesOf(f.field.encode(r.value))) << r.name;
    }
}

TEST(gnumberField, BinaryAndDigitForms)
{
    struct row {
        const char* name;
        std::initializer_list<line> lines;
        // Values too large for the field lose their upper part: 4294967296 + 5 leaves 5 in four
        // bytes, and 1234 in one BCD byte leaves 34. For 1e300 the low bits are all zero, so zeros
        // are sent, and its binary text must still stop at three characters.
        double value;
        // A std::string, because the expected bytes may be zero; such rows give a length, as the
        // literal alone would end at the first zero byte.
        std::string bytes;
    } rows[] = {
        {"hi-lo in hundredths", {{kwTYPE, "MULTIBYTE_HI-LO"}, {kwWIDTH, "2"}, {kwDECIMALS, "2"}}, 4.567, "\x01\xC9"},
        {"unsigned drops the sign", {{kwTYPE, "MULTIBYTE_HI-LO"}, {kwWIDTH, "2"}, {kwDECIMALS, "2"}}, -4.567, "\x01\xC9"},
        {"signed lo-hi", {{kwTYPE, "SIGNED MULTIBYTE LO-HI"}, {kwWIDTH, "2"}}, -2.5, "\xFD\xFF"},
        {"signed lo-hi positive", {{kwTYPE, "SIGNED MULTIBYTE LO-HI"}, {kwWIDTH, "2"}}, 2.5, std::string("\x03\x00", 2)},
        {"signed byte", {{kwTYPE, "SIGNED BYTE"}, {kwWIDTH, "1"}}, -1, "\xFF"},
        {"byte in hundredths", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}, {kwDECIMALS, "2"}}, 0.42, "\x2A"},
        {"negative decimals divide", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}, {kwDECIMALS, "-1"}}, 420, "\x2A"},
        {"above 32 bits keeps the low bits",
         {{kwTYPE, "MULTIBYTE LO-HI"}, {kwWIDTH, "4"}},
         4294967296.0 + 5,
         std::string("\x05\x00\x00\x00", 4)},
        {"far beyond 32 bits", {{kwTYPE, "MULTIBYTE LO-HI"}, {kwWIDTH, "4"}}, 1e300, std::string(4, '\0')},
        {"bcd rounds", {{kwTYPE, "BCD"}, {kwWIDTH, "2"}}, 123.6, "\x01\x24"},
        {"bcd drops leading digits", {{kwTYPE, "BCD"}, {kwWIDTH, "1"}}, 1234, "\x34"},
        {"hex rounds down", {{kwTYPE, "HEX, A"}}, 254.4, "FE"},
        {"hex rounds up", {{kwTYPE, "HEX, A"}}, 255.5, "100"},
        {"hex drops the sign", {{kwTYPE, "HEX, A"}}, -10, "A"},
        {"hex lower case, zero filled", {{kwTYPE, "HEX, a"}, {kwWIDTH, "4, RIGHT, 0"}}, 171, "00ab"},
        {"binary", {{kwTYPE, "BINARY"}}, 5, "101"},
        {"octal of zero", {{kwTYPE, "OCTAL"}}, 0, "0"},
        {"binary of a huge value stays bounded", {{kwTYPE, "BINARY"}, {kwWIDTH, "3, RIGHT, 0"}}, 1e300, "000"},
    };
    for (const row& r : rows) {
        closedField f(r.lines);
        EXPECT_EQ(1, f.field.isComplete()) << r.name;
        EXPECT_EQ(r.bytes, bytesOf(f.field.encode(r.value))) << r.name;
    }
    // Without a TYPE there is no form to encode in, and the result is empty.
    EXPECT_EQ("", bytesOf(gnumberField().encode(1)));
}

// A line can be fine alone and still not fit the others: DECIMALS 2 without a point is accepted,
// then leaves a DECIMAL incomplete but suits a BYTE. BYTE needs a width and allows no symbols, no
// point and not even EXPONENT 0. DECIMAL needs SYMBOLS and, where it has a width, a justification
// and fill as well.
TEST(gnumberField, Completeness)
{
    const line exponent{kwEXPONENT, "2, 1, \"E+\", \"E-\""};
    struct row {
        const char* name;
        std::initializer_list<line> lines;
        // The smallest width counts the sign, the point, the decimals, separators among the
        // decimals and the exponent part, but no digit before the point. Two decimals with a minus
        // need 1 + 1 + 2 = 4. An exponent of E+ and two digits adds 4, which makes 8 whether one
        // mantissa digit is asked for or none. Four decimals contain one separator, so without a
        // sign they need 1 + 4 + 1 = 6.
        int complete;
    } rows[] = {
        {"decimal without symbols", {decimal}, 0},
        {"decimals without a point", {decimal, {kwDECIMALS, "2"}, minusOnly}, 0},
        {"decimals with point NONE", {decimal, {kwDECIMALS, "2, NONE"}, minusOnly}, 1},
        {"byte with symbols", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}, minusOnly}, 0},
        {"byte with a point", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}, twoDecimals}, 0},
        {"byte with an exponent", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}, {kwEXPONENT, "0"}}, 0},
        {"byte with decimals alone", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}, {kwDECIMALS, "2"}}, 1},
        {"byte without width", {{kwTYPE, "BYTE"}}, 0},
        {"no digits at all", {decimal, {kwEXPONENT, "2, 0, \"E+\", \"E-\""}, {kwDECIMALS, "0"}, minusOnly}, 0},
        {"exponent width too small", {decimal, {kwWIDTH, "7, RIGHT, 0"}, twoDecimals, exponent, minusOnly}, 0},
        {"exponent width enough", {decimal, {kwWIDTH, "8, RIGHT, 0"}, twoDecimals, exponent, minusOnly}, 1},
        {"sign, point and decimals must fit", {decimal, {kwWIDTH, "3, RIGHT, 0"}, twoDecimals, minusOnly}, 0},
        {"sign, point and decimals fit", {decimal, {kwWIDTH, "4, RIGHT, 0"}, twoDecimals, minusOnly}, 1},
        {"no sign to hold", {decimal, {kwWIDTH, "3, RIGHT, 0"}, twoDecimals, {kwSYMBOLS, "NONE, NONE, NONE"}}, 1},
        {"fraction separators count",
         {decimal, {kwWIDTH, "5, RIGHT, 0"}, {kwDECIMALS, "4, ."}, {kwSYMBOLS, "NONE, NONE, \" \""}},
         0},
        {"fraction separators fit",
         {decimal, {kwWIDTH, "6, RIGHT, 0"}, {kwDECIMALS, "4, ."}, {kwSYMBOLS, "NONE, NONE, \" \""}},
         1},
        {"sign with no mantissa digit",
         {decimal, {kwWIDTH, "7, RIGHT, 0"}, twoDecimals, {kwEXPONENT, "2, 0, \"E+\", \"E-\""}, minusOnly},
         0},
        {"sign with no mantissa digit fits",
         {decimal, {kwWIDTH, "8, RIGHT, 0"}, twoDecimals, {kwEXPONENT, "2, 0, \"E+\", \"E-\""}, minusOnly},
         1},
        {"bare width of a decimal", {decimal, {kwWIDTH, "8"}, minusOnly}, 0},
    };
    for (const row& r : rows) {
        closedField f(r.lines);
        EXPECT_EQ(r.complete, f.field.isComplete()) << r.name;
    }
}

// Ties isComplete to encode: were encode to write a character that isComplete does not count, the
// text would outgrow its field here. The grouped row, for instance, needs sign, point, four
// decimals and one separator, exactly 7.
TEST(gnumberField, NoCompleteFieldWritesBeyondItsWidth)
{
    // The narrowest complete widths, with the values that need the most characters.
    struct row {
        const char* name;
        std::initializer_list<line> lines;
    } rows[] = {
        {"plain", {decimal, {kwWIDTH, "4, RIGHT, 0"}, twoDecimals, minusOnly}},
        {"grouped", {decimal, {kwWIDTH, "7, LEFT, 0"}, {kwDECIMALS, "4, ."}, {kwSYMBOLS, "+, -, \" \""}}},
        {"exponent", {decimal, {kwWIDTH, "8, FULL RIGHT, 0"}, twoDecimals, {kwEXPONENT, "2, 1, \"E+\", \"E-\""}, minusOnly}},
        {"no mantissa digit", {decimal, {kwWIDTH, "8, RIGHT, 0"}, twoDecimals, {kwEXPONENT, "2, 0, \"E+\", \"E-\""}, minusOnly}},
    };
    for (const row& r : rows) {
        closedField f(r.lines);
        // Only a complete field promises its width, so an incomplete row ends the test.
        ASSERT_EQ(1, f.field.isComplete()) << r.name;
        // -9.999 rounds to 10.00 and gains a digit. 1e300 has about 300 digits as plain text, and
        // as an exponent it needs three digits where two are given. The length must equal the
        // width, so text that is too short fails as well.
        for (double v : {0.0, -1e-300, -9.999, -123456789.125, 1e300, -1e300})
            EXPECT_EQ(f.field.format.field.width, f.field.encode(v).length) << r.name << " " << v;
    }
}

TEST(gnumberField, KeywordLines)
{
    // Items are counted strictly. DECIMALS 0 and EXPONENT 0 must stand alone, another EXPONENT
    // needs its four items with no empty text, and SYMBOLS needs three, where a word such as PLUS
    // is refused.
    const keywordAnswer rows[] = {
        {"decimals alone", kwDECIMALS, "3", setter::accepted},
        {"decimals 0 with a point", kwDECIMALS, "0, .", setter::badValue},
        {"decimals with two points", kwDECIMALS, "2, ., ,", setter::badValue},
        {"decimals not a number", kwDECIMALS, "two", setter::badValue},
        {"exponent 0 alone", kwEXPONENT, "0", setter::accepted},
        {"exponent 0 followed by more", kwEXPONENT, "0, 1", setter::badValue},
        {"exponent missing the minus text", kwEXPONENT, "2, 1, \"E+\"", setter::badValue},
        {"exponent with an empty text", kwEXPONENT, "2, 1, \"\", \"E-\"", setter::badValue},
        {"exponent negative", kwEXPONENT, "-2, 1, E+, E-", setter::badValue},
        {"exponent negative mantissa", kwEXPONENT, "2, -1, E+, E-", setter::badValue},
        {"exponent with a fifth item", kwEXPONENT, "2, 1, E+, E-, x", setter::badValue},
        {"symbols with two items", kwSYMBOLS, "+, -", setter::badValue},
        {"symbols with four items", kwSYMBOLS, "+, -, ., x", setter::badValue},
        {"symbols with a word", kwSYMBOLS, "PLUS, -, NONE", setter::badValue},
        {"signed type", kwTYPE, "SIGNED BYTE", setter::accepted},
        {"full right", kwWIDTH, "4, FULL RIGHT, 0", setter::accepted},
        {"not a number-field keyword", kwOFFSET, "1", setter::unknown},
    };
    expectAnswers<gnumberField>(rows);
    // One field takes each keyword twice. DECIMALS -1 and EXPONENT 0 have to count as given, so a
    // negative or zero value cannot serve as the sign that a line is still to come.
    gnumberField f;
    EXPECT_EQ(setter::accepted, f.setAttribute(kwSYMBOLS, gstr("+, -, NONE")));
    EXPECT_EQ(setter::givenTwice, f.setAttribute(kwSYMBOLS, gstr("+, -, NONE")));
    EXPECT_EQ(setter::accepted, f.setAttribute(kwDECIMALS, gstr("-1")));
    EXPECT_EQ(setter::givenTwice, f.setAttribute(kwDECIMALS, gstr("2")));
    EXPECT_EQ(setter::accepted, f.setAttribute(kwEXPONENT, gstr("0")));
    EXPECT_EQ(setter::givenTwice, f.setAttribute(kwEXPONENT, gstr("0")));
}

// DECIMAL text and negative decimals exclude each other, and whichever line comes second is
// refused, so neither order gets through. The check has to sit in both setters, since the first
// line is acceptable by itself: a BYTE, for one, may have DECIMALS -1.
TEST(gnumberField, NegativeDecimalsHaveNoDecimalText)
{
    gnumberField before;
    EXPECT_EQ(setter::accepted, before.setAttribute(kwTYPE, gstr("DECIMAL")));
    EXPECT_EQ(setter::badValue, before.setAttribute(kwDECIMALS, gstr("-2")));

    gnumberField after;
    EXPECT_EQ(setter::accepted, after.setAttribute(kwDECIMALS, gstr("-2")));
    EXPECT_EQ(setter::badValue, after.setAttribute(kwTYPE, gstr("DECIMAL")));
}

}
