/*
 * Checks conversions between runs of bytes and numbers: binary integers in both byte orders,
 * signed and unsigned, packed BCD, and single digit characters. Tables of named cases run through
 * one loop each. The readers report success as their result and put the value into their last
 * argument, which a refused run leaves unchanged. The writers are compared with literal bytes
 * first and then read back through the same readers, so a mistake shared by both directions would
 * still show in the literals.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "base/gbyteForm.h"

using byteForm::bcdNibbles;
using byteForm::byteOrder;
using byteForm::signedness;

namespace {
// The pointer leads into the string itself, so the string must outlive the call that reads it.
const unsigned char* bytesOf(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
int32_t countOf(const std::string& s) { return static_cast<int32_t>(s.size()); }
}

TEST(byteForm, IntegersOfEveryWidthOrderAndSign)
{
    struct integerCase {
        const char* name;
        // Bytes that include a zero are given with their length, because construction from a plain
        // C string would stop at the first zero.
        std::string bytes;
        byteOrder order;
        signedness sign;
        uint32_t low32; // an unsigned 32-bit reader's value
        uint64_t low64; // an unsigned 64-bit reader's value
        double exact;   // a floating reader's value
    } cases[] = {
        {"nothing reads as 0", "", byteOrder::highFirst, signedness::twosComplement, 0, 0, 0},
        {"one byte", "\xFF", byteOrder::highFirst, signedness::unsignedValue, 255, 255, 255},
        {"one signed byte", "\xFF", byteOrder::lowFirst, signedness::twosComplement, 0xFFFFFFFF, ~uint64_t{0}, -1},
        {"two, first high", "\x12\x34", byteOrder::highFirst, signedness::unsignedValue, 0x1234, 0x1234, 4660},
        {"two, first low", "\x12\x34", byteOrder::lowFirst, signedness::unsignedValue, 0x3412, 0x3412, 13330},
        {"two signed, the sign in the last byte", std::string("\x00\x80", 2), byteOrder::lowFirst, signedness::twosComplement,
         0xFFFF8000, 0xFFFFFFFFFFFF8000, -32768},
        {"two signed, positive", "\x7F\xFF", byteOrder::highFirst, signedness::twosComplement, 0x7FFF, 0x7FFF, 32767},
        {"three signed", "\xFE\xFF\xFF", byteOrder::lowFirst, signedness::twosComplement, 0xFFFFFFFE, 0xFFFFFFFFFFFFFFFE, -2},
        {"four, all bits", "\xFF\xFF\xFF\xFF", byteOrder::highFirst, signedness::unsignedValue, 0xFFFFFFFF, 0xFFFFFFFF,
         4294967295.0},
        {"four signed", std::string("\x80\x00\x00\x00", 4), byteOrder::highFirst, signedness::twosComplement, 0x80000000,
         0xFFFFFFFF80000000, -2147483648.0},
        {"five: a 32-bit reader keeps the low four", "\x01\x02\x03\x04\x05", byteOrder::highFirst, signedness::unsignedValue,
         0x02030405, 0x0102030405, 4328719365.0},
        {"five signed, first low", "\x05\x04\x03\x02\x81", byteOrder::lowFirst, signedness::twosComplement, 0x02030405,
         0xFFFFFF8102030405, -545427094523.0},
        {"nine: a 64-bit reader keeps the low eight", "\x01\x02\x03\x04\x05\x06\x07\x08\x09", byteOrder::highFirst,
         signedness::unsignedValue, 0x06070809, 0x0203040506070809, 18591708106338009088.0}, // rounded at each byte past 2^53
    };
    // In the signed five-byte row the last byte, 81, is the highest. 0x8102030405 is 554084533253,
    // and less 2^40 that gives -545427094523. The 32-bit reader keeps 02030405 and loses the sign.
    for (const integerCase& c : cases) {
        // The targets start at 1, so the row without bytes passes only if 0 is really written.
        uint32_t v32 = 1;
        uint64_t v64 = 1;
        double d = 1;
        EXPECT_TRUE(byteForm::integerOf(bytesOf(c.bytes), countOf(c.bytes), c.order, c.sign, v32)) << c.name;
        EXPECT_TRUE(byteForm::integerOf(bytesOf(c.bytes), countOf(c.bytes), c.order, c.sign, v64)) << c.name;
        EXPECT_TRUE(byteForm::integerOf(bytesOf(c.bytes), countOf(c.bytes), c.order, c.sign, d)) << c.name;
        EXPECT_EQ(c.low32, v32) << c.name;
        EXPECT_EQ(c.low64, v64) << c.name;
        // The comparison has no tolerance, so the nine-byte row depends on rounding after each
        // byte. The eighth byte, 08, is a tie at a spacing of 16 and goes to even, losing 8; the 9
        // is then far below half of the next spacing, 4096. Rounding once at the end would give a
        // value 4096 higher, since the remainder 0x809 is above half.
        EXPECT_EQ(c.exact, d) << c.name;
    }
}

TEST(byteForm, FloatingIntegersStopBeforeTheLargestDouble)
{
    // 127 bytes of FF make about 2^1016, at least DBL_MAX / 256: a further byte is refused.
    double v = 0;
    const std::string fits(127, '\xFF'), tooLong(129, '\xFF');
    EXPECT_TRUE(byteForm::integerOf(bytesOf(fits), countOf(fits), byteOrder::highFirst, signedness::unsignedValue, v));
    // 127 bytes are 1016 bits, and all ones round up to 2^1016, twice the number compared here.
    EXPECT_GT(v, 0x1p1015);
    v = 7;
    EXPECT_FALSE(byteForm::integerOf(bytesOf(tooLong), countOf(tooLong), byteOrder::lowFirst, signedness::unsignedValue, v));
    EXPECT_EQ(7, v) << "a refused value leaves the target alone";
    // Two's complement of all ones stays -1 however long.
    EXPECT_TRUE(byteForm::integerOf(bytesOf(tooLong), countOf(tooLong), byteOrder::lowFirst, signedness::twosComplement, v));
    // Each further FF only repeats the sign, so 129 of them mean the same as one.
    EXPECT_EQ(-1, v);
}

TEST(byteForm, TwosComplementOfAWidth)
{
    struct signCase {
        const char* name;
        uint64_t raw;
        int32_t bytes;
        int64_t expected;
    } cases[] = {
        {"one byte negative", 0x80, 1, -128},
        {"one byte positive", 0x7F, 1, 127},
        {"bits above the width are dropped", 0x1FF, 1, -1},
        {"three bytes", 0x800000, 3, -8388608},
        {"four bytes", 0xFFFFFFFE, 4, -2},
        {"seven bytes", 0x80000000000000, 7, -36028797018963968},
        {"eight bytes as they are", 0xFFFFFFFFFFFFFFFF, 8, -1},
        {"no width: as it is", 0x80, 0, 128},
    };
    // The width decides which bit is the sign. At one byte 0x1FF is cut to 0xFF, and 255 - 256
    // gives -1. The raw value 0x80 is -128 at a width of 1 but stays 128 at a width of 0.
    for (const signCase& c : cases)
        EXPECT_EQ(c.expected, byteForm::twosComplementOf(c.raw, c.bytes)) << c.name;
}

TEST(byteForm, PackedBcd)
{
    struct bcdCase {
        const char* name;
        std::string bytes;
        bcdNibbles nibbles;
        // The bound is inclusive. In 32 bits 4294967296 would wrap to 0 and look like a value,
        // which the row one past the largest would show.
        uint32_t largest;
        bool valid;
        uint32_t value;
    } cases[] = {
        {"nothing reads as 0", "", bcdNibbles::refused, UINT32_MAX, true, 0},
        {"two bytes", "\x12\x34", bcdNibbles::refused, UINT32_MAX, true, 1234},
        {"leading zeros", std::string("\x00\x00\x09", 3), bcdNibbles::refused, UINT32_MAX, true, 9},
        {"a low nibble above 9", "\x1A", bcdNibbles::refused, UINT32_MAX, false, 0},
        {"a high nibble above 9", "\xA1", bcdNibbles::refused, UINT32_MAX, false, 0},
        {"a bad nibble after good ones", "\x12\x3F", bcdNibbles::refused, UINT32_MAX, false, 0},
        {"nibbles at face value", "\x1A", bcdNibbles::faceValue, UINT32_MAX, true, 20},
        {"FF at face value", "\xFF\xFF", bcdNibbles::faceValue, UINT32_MAX, true, 16665},
        {"exactly the largest", "\x42\x94\x96\x72\x95", bcdNibbles::refused, UINT32_MAX, true, 4294967295u},
        {"one past the largest", "\x42\x94\x96\x72\x96", bcdNibbles::refused, UINT32_MAX, false, 0},
        {"far past the largest", "\x99\x99\x99\x99\x99", bcdNibbles::refused, UINT32_MAX, false, 0},
        {"a lower bound, at it", std::string("\x01\x00", 2), bcdNibbles::refused, 100, true, 100},
        {"a lower bound, past it", "\x01\x01", bcdNibbles::refused, 100, false, 0},
        {"a pair alone past the bound", "\x99", bcdNibbles::refused, 50, false, 0},
    };
    // Nibbles at face value still weigh tens and ones: 1A is 1 * 10 + 10 = 20, and FF FF is 165 *
    // 100 + 165 = 16665.
    for (const bcdCase& c : cases) {
        // No row expects 77, so finding it afterwards proves that a refused run wrote nothing.
        uint32_t v = 77;
        EXPECT_EQ(c.valid, byteForm::bcdOf(bytesOf(c.bytes), countOf(c.bytes), c.nibbles, c.largest, v)) << c.name;
        EXPECT_EQ(c.valid ? c.value : 77, v) << c.name;
    }
    // A double reads digits beyond 2^64 and stops once the value reaches DBL_MAX / 100.
    double d = 0;
    const std::string twenty = "\x12\x34\x56\x78\x90\x12\x34\x56\x78\x91";
    ASSERT_TRUE(byteForm::bcdOf(bytesOf(twenty), countOf(twenty), bcdNibbles::refused, DBL_MAX, d));
    // Doubles of this size are 2048 apart, so the last digits are rounded away on both sides.
    EXPECT_EQ(12345678901234567891.0, d);
    // 160 bytes are 320 digits, more than the 309 of the largest double; the nines themselves are
    // valid digits.
    const std::string many(160, '\x99');
    EXPECT_FALSE(byteForm::bcdOf(bytesOf(many), countOf(many), bcdNibbles::faceValue, DBL_MAX, d));
}

TEST(byteForm, WrittenIntegersReadBack)
{
    struct writeCase {
        const char* name;
        double value;
        int32_t count;
        byteOrder order;
        std::string expected;
    } cases[] = {
        {"first high", 0x1234, 2, byteOrder::highFirst, "\x12\x34"},
        {"first low", 0x1234, 2, byteOrder::lowFirst, "\x34\x12"},
        {"the low bytes of a wider value", 0x123456, 2, byteOrder::highFirst, "\x34\x56"},
        {"zeros above the value", 1, 3, byteOrder::highFirst, std::string("\x00\x00\x01", 3)},
        {"negative, two's complement", -2, 3, byteOrder::lowFirst, "\xFE\xFF\xFF"},
        {"nothing", 5, 0, byteOrder::highFirst, ""},
    };
    for (const writeCase& c : cases) {
        // Filled with question marks, so a byte that was not written shows in the comparison.
        std::string written(static_cast<size_t>(c.count), '?');
        byteForm::putInteger(reinterpret_cast<unsigned char*>(written.data()), c.count, c.order, c.value);
        EXPECT_EQ(c.expected, written) << c.name;
        // Converting a negative double to an unsigned integer is undefined in C++, so the row with
        // -2 must not get here.
        if (c.value >= 0 && c.value < 0x10000) {
            // The same bytes from an integer, and read back.
            std::string fromInteger(static_cast<size_t>(c.count), '?');
            byteForm::putInteger(reinterpret_cast<unsigned char*>(fromInteger.data()), c.count, c.order,
                                 static_cast<uint32_t>(c.value));
            EXPECT_EQ(c.expected, fromInteger) << c.name;
        }
        double back = 0;
        ASSERT_TRUE(byteForm::integerOf(bytesOf(written), c.count, c.order,
                                        c.value < 0 ? signedness::twosComplement : signedness::unsignedValue, back));
        // Two bytes of 0x123456 read back as 0x3456, so the value is compared only in the rows
        // that leave room for all of it.
        if (c.count >= 3) {
            EXPECT_EQ(c.value, back) << c.name;
        }
    }
    // An integer wider than its type writes zeros above it.
    std::string six(6, '?');
    // A plain shift cannot supply the two upper bytes, since shifting a uint32_t by 32 bits or
    // more is undefined in C++.
    byteForm::putInteger(reinterpret_cast<unsigned char*>(six.data()), 6, byteOrder::lowFirst, uint32_t{0xFFFFFFFF});
    EXPECT_EQ(std::string("\xFF\xFF\xFF\xFF\x00\x00", 6), six);
}

TEST(byteForm, WrittenBcdReadsBack)
{
    // 99999999 is the most that four bytes hold at two digits each.
    for (uint32_t value : {0u, 7u, 1234u, 99999999u}) {
        std::string written(4, '?');
        byteForm::putBcd(reinterpret_cast<unsigned char*>(written.data()), 4, value);
        std::string fromDouble(4, '?');
        byteForm::putBcd(reinterpret_cast<unsigned char*>(fromDouble.data()), 4, static_cast<double>(value));
        EXPECT_EQ(written, fromDouble) << value;
        uint32_t back = 1;
        ASSERT_TRUE(byteForm::bcdOf(bytesOf(written), 4, bcdNibbles::refused, UINT32_MAX, back)) << value;
        EXPECT_EQ(value, back);
    }
    std::string two(2, '?');
    // Two bytes hold four digits, so the leading 1 of 12345 falls off.
    byteForm::putBcd(reinterpret_cast<unsigned char*>(two.data()), 2, 12345u);
    EXPECT_EQ("\x23\x45", two) << "the last digits of a longer value";
}

TEST(byteForm, DigitValues)
{
    // -1 stands for a character that is no digit of the base: 'a' is worth 10 and so fails in base
    // 10, and base 0 admits nothing. The characters '/', ':', '@' and 'G' border the digit and
    // letter ranges in ASCII. 0xC1 is 'A' with the top bit set and would pass if that bit were
    // dropped.
    struct digitCase {
        unsigned char c;
        int32_t base;
        int expected;
    } cases[] = {
        {'0', 2, 0},   {'1', 2, 1},   {'2', 2, -1},  {'7', 8, 7},   {'8', 8, -1},   {'9', 10, 9},
        {'a', 10, -1}, {'a', 16, 10}, {'F', 16, 15}, {'f', 16, 15}, {'g', 16, -1},  {'G', 16, -1},
        {' ', 16, -1}, {'/', 16, -1}, {':', 16, -1}, {'@', 16, -1}, {0xC1, 16, -1}, {'5', 0, -1},
    };
    for (const digitCase& c : cases)
        EXPECT_EQ(c.expected, byteForm::digitValue(c.c, c.base)) << c.c << " in base " << c.base;
}
