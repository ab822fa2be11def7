/*
 * Pins down how gnumFormat reads numbers and writes them. The parse tests run a table through both
 * parse() overloads and compare status, end position and value. The writing tests collect appended
 * text through written() and compare it exactly, covering padding, signs, rounding and values that
 * do not fit. The last test checks digits against the C library over a repeatable series of
 * doubles.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/gexception.h"
#include "base/gnumFormat.h"
#include "platform/locale.h"

namespace {
// These two set what may follow a number. With anyByte "12x" is 12 and ends at 2; with nothing the
// same text gives status 4 at the x.
const char* const anyByte = nullptr;
const char* const nothing = "";

struct parseCase {
    int32_t base;
    const char* terminators;
    bool allowSign;
    std::string text;
    // 0 is success. The rows show the rest: 1 no number, 2 no digit after the separator, 3 no
    // digit in the exponent, 4 an unexpected byte, 5 a second separator, 6 a second exponent, 7 a
    // separator in the exponent, 8 a separator and 9 an exponent outside base 10, 10 a digit too
    // large for the base, 11 overflow.
    int status;
    // Set on failure too, where it marks the place of the trouble: "1.2.3" gives 3, the second
    // separator.
    size_t end;
    double value; // checked for statuses 0
};

std::string repeated(char c, size_t n) { return std::string(n, c); }

// The text starts as "<" and the result skips that byte, so a write that replaced the text instead
// of appending would lose its first character and fail the comparison.
std::string written(auto&& write)
{
    gstr s("<");
    write(s);
    return std::string(s.c_str() + 1);
}

// Returns a marker text when nothing is thrown, so a missing exception shows up as a mismatch.
// Another exception type is not caught here and fails the test by itself.
template <class exceptionType>
std::string thrownText(auto&& action)
{
    try {
        action();
    } catch (const exceptionType& e) {
        return e.what();
    }
    return "(nothing thrown)";
}
}

TEST(gnumFormat, ParseStatusesValuesAndEndPositions)
{
    // Overflow in the digits ends at the digit that causes it: a 1 with 1024 binary zeros, or 256
    // hexadecimal ones, is 2^1024, just past the double range, so end is the last digit's index.
    // Overflow through an exponent ends after the exponent. Underflow is no error: "1e-400"
    // succeeds as 0.
    const parseCase cases[] = {
        // Base 0: decimal, or another base after its prefix.
        {0, nothing, false, "17", 0, 2, 17},
        {0, nothing, false, "$1F", 0, 3, 31},
        {0, nothing, false, "$ff", 0, 3, 255},
        {0, nothing, false, "%101", 0, 4, 5},
        {0, nothing, false, "&17", 0, 3, 15},
        {0, nothing, true, "-$10", 0, 4, -16},
        {0, nothing, true, "+2.5", 0, 4, 2.5},
        {0, nothing, false, "$", 1, 1, 0},
        {0, anyByte, false, "-5", 1, 0, 0},
        {0, nothing, false, "-5", 4, 0, 0},
        {0, nothing, false, "%12", 10, 2, 0},
        // Decimal.
        {10, nothing, false, "", 1, 0, 0},
        {10, nothing, false, "E5", 1, 0, 0},
        {10, nothing, false, "1.", 2, 2, 0},
        {10, nothing, false, ".", 2, 1, 0},
        {10, nothing, false, "1.e5", 2, 2, 0},
        {10, anyByte, false, "1.x", 2, 2, 0},
        {10, nothing, false, "1.x", 4, 2, 0},
        {10, nothing, false, ".5", 0, 2, 0.5},
        {10, nothing, false, "12.25", 0, 5, 12.25},
        {10, nothing, false, "1e", 3, 2, 0},
        {10, nothing, false, "1e+", 3, 3, 0},
        {10, nothing, false, "1e5", 0, 3, 1e5},
        {10, nothing, false, "25E-1", 0, 5, 2.5},
        {10, nothing, false, "1e5e", 6, 3, 0},
        {10, nothing, false, "1.2.3", 5, 3, 0},
        {10, nothing, false, "1e2.5", 7, 3, 0},
        {10, nothing, false, "12x", 4, 2, 0},
        {10, anyByte, false, "12x", 0, 2, 12},
        {10, gnumFormat::scriptTerminators, false, "12+3", 0, 2, 12},
        {10, gnumFormat::scriptTerminators, false, "12@", 4, 2, 0},
        {10, nothing, false, "1e400", 11, 5, 0},
        {10, nothing, false, "1e2147483647", 11, 11, 0},
        {10, nothing, false, repeated('9', 309), 11, 308, 0},
        {10, nothing, false, "1e-400", 0, 6, 0},
        // Binary, octal, hexadecimal.
        {2, nothing, false, "1011", 0, 4, 11},
        {2, nothing, false, "102", 10, 2, 0},
        {2, nothing, false, "1e", 9, 1, 0},
        {2, nothing, false, "1.0", 8, 1, 0},
        {2, nothing, false, "1" + repeated('0', 1024), 11, 1024, 0},
        {8, nothing, false, "777", 0, 3, 511},
        {8, nothing, false, "1.5", 8, 1, 0},
        {8, nothing, false, "18", 10, 1, 0},
        {8, nothing, false, "7E", 9, 1, 0},
        {16, nothing, false, "1E", 0, 2, 30},
        {16, nothing, false, "F.0", 8, 1, 0},
        {16, nothing, false, "FG", 4, 1, 0},
        {16, nothing, false, "1" + repeated('0', 256), 11, 256, 0},
    };
    for (const parseCase& c : cases) {
        // Cut to 20 characters because some overflow texts have over a thousand digits.
        SCOPED_TRACE("base " + std::to_string(c.base) + " \"" + c.text.substr(0, 20) + "\"");
        gnumFormat format(c.base, '.', c.terminators);
        const char* end = nullptr;
        double value = -1;
        EXPECT_EQ(c.status, format.parse(c.text.c_str(), end, value, c.allowSign));
        EXPECT_EQ(c.end, static_cast<size_t>(end - c.text.c_str()));
        if (c.status == 0) {
            EXPECT_DOUBLE_EQ(c.value, value);
        }

        // The syntax walk agrees, except that it cannot overflow.
        const char* syntaxEnd = nullptr;
        // The overload without a value only checks the form of the text.
        int syntax = format.parse(c.text.c_str(), syntaxEnd, c.allowSign);
        if (c.status != gnumFormat::overflow) {
            EXPECT_EQ(c.status, syntax);
            EXPECT_EQ(end, syntaxEnd);
        } else {
            EXPECT_NE(gnumFormat::overflow, syntax);
        }
    }
}

TEST(gnumFormat, DecimalValuesAreTheNearestDoubles)
{
    // Summing digit × 0.1^k would make "0.3" 0.30000000000000004 and put it out of step
    // with the same number read from a station file or a device.
    struct valueCase {
        char separator;
        const char* text;
        double value;
    };
    const valueCase cases[] = {
        {'.', "0.3", 0.3},
        {'.', "2.675", 2.675},
        {'.', "0.123456789012345678", 0.123456789012345678},
        {'.', "1.5e-7", 1.5e-7},
        {',', "0,3", 0.3},
        {',', "1234,5678E-2", 12.345678},
        {'.', "0.000001e310", 1e304}, // the exponent alone would overflow
    };
    for (const valueCase& c : cases) {
        gnumFormat format(10, c.separator, "");
        const char* end;
        double value = -1;
        EXPECT_EQ(0, format.parse(c.text, end, value, false)) << c.text;
        // EXPECT_EQ is deliberate: EXPECT_DOUBLE_EQ accepts a difference of four units in the last
        // place and would let a summing error through.
        EXPECT_EQ(c.value, value) << c.text;
    }
    const char* end;
    double value;
    EXPECT_EQ(0, gnumFormat(0, '.', "").parse("-0.3", end, value, true));
    EXPECT_EQ(-0.3, value);
}

TEST(gnumFormat, SeparatorIsTheFormatsOwnOrTheUsersDecimalSeparator)
{
    gnumFormat comma(10, ',', "");
    const char* end;
    double value;
    EXPECT_EQ(0, comma.parse("3,25", end, value, false));
    EXPECT_DOUBLE_EQ(3.25, value);
    // With a comma as separator the point is an ordinary byte, and not an allowed terminator.
    EXPECT_EQ(4, comma.parse("3.25", end, value, false));
    EXPECT_EQ("3,14", written([&](gstr& s) { comma.appendToString(s, 3.14159, 2, 0, 1); }));

    localeConventions french;
    french.decimalSeparator = ",";
    setUserLocale(&french);
    // A separator of 0 takes the one from the user's locale, here the comma just set; any other is
    // kept as given.
    EXPECT_EQ(',', gnumFormat(10, 0, "").separator);
    setUserLocale(nullptr);
    EXPECT_EQ('.', gnumFormat(10, '.', "").separator);
}

TEST(gnumFormat, UnsignedAndSignedIntegerTexts)
{
    struct unsignedCase {
        int32_t base;
        uint32_t value;
        // 0 writes as many digits as needed. Otherwise it is an exact width: short values get
        // leading zeros, and a value that does not fit becomes the largest digit repeated. 9 is
        // 1001 in binary, so three digits give "111".
        int32_t digits;
        std::string text;
    };
    const unsignedCase cases[] = {
        {2, 5, 3, "101"},
        {2, 9, 3, "111"},
        {2, 5, 34, repeated('0', 31) + "101"},
        {2, 0xFFFFFFFF, 0, repeated('1', 32)},
        {10, 0, 0, "0"},
        {10, 0, 3, "000"},
        {10, 123456789, 9, "123456789"},
        {10, 123456789, 8, "99999999"},
        {10, 42, 5, "00042"},
        {10, 4294967295u, 10, "4294967295"},
        {10, 4294967295u, 12, "004294967295"},
        {8, 8, 0, "10"},
        {8, 0xFFFFFFFF, 11, "37777777777"},
        {8, 0xFFFFFFFF, 10, "7777777777"},
        {16, 255, 0, "FF"},
        {16, 256, 2, "FF"},
        {16, 0xDEADBEEF, 8, "DEADBEEF"},
        {16, 10, 4, "000A"},
    };
    for (const unsignedCase& c : cases) {
        gnumFormat format(c.base, '.', "");
        EXPECT_EQ(c.text, written([&](gstr& s) { format.appendToString(s, c.value, c.digits); }))
            << "base " << c.base << " value " << c.value << " digits " << c.digits;
    }

    gnumFormat decimal(10, '.', "");
    // A minus is written in every mode. Mode 0 adds no plus, 1 adds it above zero only, and -1
    // gives zero a plus as well.
    auto signedText = [&](int32_t v, int32_t mode) { return written([&](gstr& s) { decimal.appendToString(s, v, mode); }); };
    EXPECT_EQ("-5", signedText(-5, 0));
    EXPECT_EQ("5", signedText(5, 0));
    EXPECT_EQ("+5", signedText(5, 1));
    EXPECT_EQ("0", signedText(0, 1));
    EXPECT_EQ("+0", signedText(0, -1));
    // The magnitude, 2147483648, does not fit an int32_t, so plain negation would overflow.
    EXPECT_EQ("-2147483648", signedText(INT32_MIN, 1));
    gnumFormat hex(16, '.', "");
    // Other bases also get a sign and a magnitude, not the two's complement bits.
    EXPECT_EQ("-80000000", written([&](gstr& s) { hex.appendToString(s, INT32_MIN, 0); }));
}

TEST(gnumFormat, FixedPointTexts)
{
    gnumFormat f(10, '.', "");
    // The type of the last argument picks the overload: an int32_t means a minimum of integer
    // digits, a bool means a fixed width. Keep these parameter types, or the calls reach the other
    // format.
    auto text = [&](double v, int32_t decimals, int32_t signMode, int32_t minimumDigits) {
        return written([&](gstr& s) { f.appendToString(s, v, decimals, signMode, minimumDigits); });
    };
    EXPECT_EQ("3.14", text(3.14159, 2, 0, 1));
    EXPECT_EQ("1", text(0.5, 0, 0, 1));
    EXPECT_EQ("007.0", text(7, 1, 0, 3));
    EXPECT_EQ("-2.5", text(-2.5, 1, 0, 1));
    EXPECT_EQ("+2.5", text(2.5, 1, 1, 1));
    EXPECT_EQ("0.00", text(0, 2, 1, 1));
    EXPECT_EQ("+0.00", text(0, 2, -1, 1));
    EXPECT_EQ("1234.57", text(1234.5678, 2, 0, 1));
    // Rounding at the second decimal carries through all the nines and adds an integer digit.
    EXPECT_EQ("1000.00", text(999.996, 2, 0, 1));
    EXPECT_EQ("100000", text(1e5, 0, 0, 1));
    // No integer digit asked for: the text starts at the separator.
    EXPECT_EQ(".050", text(0.05, 3, 0, 0));
    // With no decimals either, one digit is still written, so the text is not empty.
    EXPECT_EQ("0", text(0.3, 0, 0, 0));
    EXPECT_EQ("1", text(0.5, 0, 0, INT32_MIN)); // no overflow of the first place
    EXPECT_EQ("NAN", text(std::nan(""), 2, 0, 1));
    EXPECT_EQ("-INF", text(-HUGE_VAL, 2, 0, 1));
}

TEST(gnumFormat, FixedWidthTexts)
{
    gnumFormat f(10, '.', "");
    // The width counts the separator but not the sign: 123.46 fills six places, and -003.00 is six
    // plus its sign. Width 0 means the natural length.
    auto text = [&](double v, int32_t decimals, int32_t width, bool forceSign) {
        return written([&](gstr& s) { f.appendToString(s, v, decimals, width, forceSign); });
    };
    EXPECT_EQ("123.46", text(123.456, 2, 6, false));
    // Too large for the field, so each digit position shows 9 rather than widening the text.
    EXPECT_EQ("999.99", text(1234.5, 2, 6, false));
    // Without a forced sign a negative value has no way to show itself, so it is written as zero.
    EXPECT_EQ("000.00", text(-3, 2, 6, false));
    EXPECT_EQ("-003.00", text(-3, 2, 6, true));
    EXPECT_EQ("+005.00", text(5, 2, 6, true));
    EXPECT_EQ("+0", text(0, 0, 0, true));
    EXPECT_EQ("0.00", text(0, 2, 0, false));
    EXPECT_EQ("1234.5", text(1234.5, 1, 0, false));
    EXPECT_EQ("0042", text(42, 0, 4, false));
    EXPECT_EQ("9999", text(99999, 0, 4, false));
    EXPECT_EQ("1", text(0.5, 0, 0, false));
    // Nothing that is not a number fits a field.
    EXPECT_EQ("999.99", text(HUGE_VAL, 2, 6, false));
    EXPECT_EQ("-999.99", text(-HUGE_VAL, 2, 6, true));
    EXPECT_EQ("999.99", text(std::nan(""), 2, 6, true));
    EXPECT_EQ("INF", text(HUGE_VAL, 2, 0, false));
}

TEST(gnumFormat, ExponentTexts)
{
    gnumFormat f(10, '.', "");
    // Writes at most eleven significant digits and drops trailing zeros. In these cases 123456789
    // and 0.00001 stay plain, while 1e9 and 1e-6 take an exponent.
    auto text = [&](double v) { return written([&](gstr& s) { f.appendToStringExp(s, v); }); };
    EXPECT_EQ("1234.5", text(1234.5));
    EXPECT_EQ("0.001", text(0.001));
    EXPECT_EQ("1.5e-7", text(1.5e-7));
    EXPECT_EQ("2e+12", text(2.0e12));
    EXPECT_EQ("0", text(0));
    EXPECT_EQ("-0.25", text(-0.25));
    EXPECT_EQ("100", text(100));
    EXPECT_EQ("123456789", text(123456789));
    EXPECT_EQ("1e+9", text(1e9));
    EXPECT_EQ("0.00001", text(1e-5));
    EXPECT_EQ("1e-6", text(1e-6));
    EXPECT_EQ("0.33333333333", text(1.0 / 3));
    EXPECT_EQ("3.1415926536", text(3.14159265358979));
    // Rounding that carries into a new leading digit.
    EXPECT_EQ("10", text(9.99999999996));
    EXPECT_EQ("100000", text(99999.99999999));
    // The value lies below 1e-5 and keeps its exponent form even though it rounds up to 1e-5,
    // which by itself is written as 0.00001.
    EXPECT_EQ("1e-5", text(9.99999999999e-6));
    EXPECT_EQ("-1e+21", text(-9.99999999999e20));
    gnumFormat comma(10, ',', "");
    EXPECT_EQ("1,5e-7", written([&](gstr& s) { comma.appendToStringExp(s, 1.5e-7); }));
}

TEST(gnumFormat, BasesItCannotUseThrowTheirTexts)
{
    EXPECT_EQ("invalid base in gnumFormat::gnumFormat()", thrownText<gtextException>([] { gnumFormat(3, '.', ""); }));
    EXPECT_EQ("invalid base in gnumFormat::gnumFormat()", thrownText<gtextException>([] { gnumFormat(-1, '.', ""); }));
    // Base 0 is valid for parsing, where a prefix picks the base, but it gives no base to write
    // in.
    gnumFormat any(0, '.', "");
    gstr s;
    EXPECT_EQ("illegal base in gnumFormat::appendToString(gstr &,unsigned int)",
              thrownText<gtextException>([&] { any.appendToString(s, 5u, 0); }));
    // A signed value reports the unsigned overload's text, and the throw comes before its minus
    // sign is written.
    EXPECT_EQ("illegal base in gnumFormat::appendToString(gstr &,unsigned int)",
              thrownText<gtextException>([&] { any.appendToString(s, -5, 0); }));
    EXPECT_EQ("illegal base in gnumFormat::appendToString(gstr &,double,int)",
              thrownText<gtextException>([&] { any.appendToString(s, 1.5, 2, 0, 1); }));
    // Doubles are written in base 10 only, so 16 fails here and 2 below, although both work for
    // integers.
    EXPECT_EQ("illegal base in gnumFormat::appendToString(gstr &,double,int)",
              thrownText<gtextException>([&] { gnumFormat(16, '.', "").appendToString(s, 1.5, 2, 6, false); }));
    EXPECT_EQ("illegal base in gnumFormat::appendToStringExp(gstr &,double)",
              thrownText<gtextException>([&] { gnumFormat(2, '.', "").appendToStringExp(s, 1.5); }));
    EXPECT_TRUE(s.isNull()); // nothing written before the throw

    gnumFormat changed(10, '.', "");
    // The field can be changed after construction, past the constructor's check, so parse() has to
    // check it again.
    changed.base = 7;
    const char* end;
    double value;
    EXPECT_EQ("illegal base in gnumFormat::parse()", thrownText<gtextException>([&] { changed.parse("1", end, value, false); }));
}

// Counts past 308 and the subnormals: exact digits, where powers of ten in floating point turn
// into 0 or infinity (a NaN digit, an endless loop) or lose digits.
TEST(gnumFormat, EveryDoubleGetsItsExactDigits)
{
    gnumFormat f(10, '.', "");
    auto fixed = [&](double v, int32_t decimals, int32_t minimumDigits) {
        return written([&](gstr& s) { f.appendToString(s, v, decimals, 0, minimumDigits); });
    };
    auto wide = [&](double v, int32_t decimals, int32_t width) {
        return written([&](gstr& s) { f.appendToString(s, v, decimals, width, false); });
    };
    auto shortText = [&](double v) { return written([&](gstr& s) { f.appendToStringExp(s, v); }); };

    const std::string tenth = "0.1000000000000000055511151231257827021181583404541015625";
    // The exact value of the double 0.1 has 55 decimals; subtracting 2 leaves out "0.", and zeros
    // fill the other 275 places.
    EXPECT_EQ(tenth + repeated('0', 330 - (tenth.size() - 2)), fixed(0.1, 330, 1));
    EXPECT_EQ(repeated('0', 399) + "1", wide(1.0, 0, 400));
    // 390 zeros, one digit, the separator and 8 decimals make the width of 400.
    EXPECT_EQ(repeated('0', 390) + "2.50000000", wide(2.5, 8, 400));
    const std::string largest =
        "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154"
        "04589535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551"
        "33942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";
    EXPECT_EQ(largest, fixed(DBL_MAX, 0, 1));
    // The smallest subnormal is about 4.94e-324, so at 324 decimals it rounds to a single 5 in the
    // last place.
    EXPECT_EQ("0." + repeated('0', 323) + "5", fixed(4.9406564584124654e-324, 324, 1));
    // 1e23 has no exact double; these are the digits of the nearest one, slightly below.
    EXPECT_EQ("99999999999999991611392", fixed(1e23, 0, 1));

    EXPECT_EQ("4.9406564584e-324", shortText(4.9406564584124654e-324));
    EXPECT_EQ("2.0405143384e-317", shortText(2.0405143384097028e-317));
    EXPECT_EQ("-2.2250738585e-308", shortText(-2.2250738585072014e-308));
    EXPECT_EQ("1.7976931349e+308", shortText(DBL_MAX));

    // Halves round up, as they always have.
    EXPECT_EQ("0.13", fixed(0.125, 2, 1));
    EXPECT_EQ("3", fixed(2.5, 0, 1));

    // Every kind of double against the C library's exact digits, where no half is involved; and
    // the short form reads back within its eleven digits.
    uint64_t seed = 99;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        // The shift clears the sign bit; the other bits may form any exponent, so infinities and
        // NaNs are skipped below.
        uint64_t bits = seed >> 1; // positive
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        int32_t decimals = static_cast<int32_t>(seed % 23);
        static char exact[2000];
        // No finite double has more than 1074 decimals, so 1100 show it exactly. The largest has
        // 309 integer digits, which with the point and the decimals fits the buffer.
        std::snprintf(exact, sizeof exact, "%.1100f", v);
        const char* cut = std::strchr(exact, '.') + 1 + decimals;
        // cut is the first digit dropped. A 5 followed only by zeros is a true half, where the C
        // library may round to even while gnumFormat rounds up, so it is left out.
        bool half = *cut == '5' && std::strspn(cut + 1, "0") == std::strlen(cut + 1);
        if (!half) {
            char expected[2000];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            ASSERT_EQ(expected, fixed(v, decimals, 1)) << "bits " << bits;
        }
        double back = std::strtod(shortText(v).c_str(), nullptr);
        // Eleven digits are off by at most half a unit in the last, a relative 5e-11, with a
        // little room for the conversion back. Among the smallest subnormals that is less than the
        // gap between neighbours, so one such step is allowed.
        ASSERT_LE(std::fabs(back - v), std::max(5.0000001e-11 * v, 4.95e-324)) << "bits " << bits;
    }
}
