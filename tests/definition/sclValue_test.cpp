/*
 * Checks the script value: its kind word, its typed getters, its text ownership, its rounding and
 * its stream form. Setting a number works out flag bits for the ranges the number fits, and the
 * getters answer by those flags and the number itself. The rounding tests compare the quick
 * routine with a plain reference written here, and the millisecond tests build on that same
 * precision. The stream tests write values to memory, read them back, and feed in damaged or
 * contradictory bytes.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "base/gbyteStream.h"
#include "definition/sclValue.h"

namespace {

std::string written(gmemoryStream& stream)
{
    stream.flush();
    // The size is passed because the stream form contains zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(stream.bytes()), stream.size());
}

TEST(sclValue, NumberKindWordTellsTheRangesItFits)
{
    // The kind is a sum of bits: 2 number, 8 integer, 16 unsigned, 32 positive, 64 byte. So 255
    // gives 2+8+16+32+64 = 122, 256 loses the byte bit and gives 58, and 0 loses only the positive
    // bit and gives 90. The byte bit covers -128 to 255.
    struct row {
        double x;
        int32_t kind;
    } rows[] = {
        {255, 122}, {256, 58},  {2147483647.0, 58}, {2147483648.0, 50},  {4294967295.0, 50}, {4294967296.0, 2},
        {-1, 74},   {-128, 74}, {-129, 10},         {-2147483648.0, 10}, {-2147483649.0, 2}, {0.5, 2},
        {-0.0, 90}, {0, 90},    {HUGE_VAL, 2},      {-HUGE_VAL, 2},      {NAN, 2},
    };
    for (const row& r : rows) {
        sclValue v;
        v.setNumber(r.x);
        EXPECT_EQ(r.kind, v.kind) << r.x;
    }
}

TEST(sclValue, GettersAnswerOnlyForTheirFlag)
{
    struct row {
        double x;
        int integer, unsigned_, positive, byte;
        int32_t asInteger;
        uint32_t asUnsigned;
        unsigned char asByte;
    } rows[] = {
        {-1, 1, 0, 0, 1, -1, 0, 0xFF},    {0, 1, 1, 0, 1, 0, 0, 0},
        {200, 1, 1, 1, 1, 200, 200, 200}, {4294967295.0, 0, 1, 1, 0, 0, 4294967295u, 0},
        {-129, 1, 0, 0, 0, -129, 0, 0},   {2.5, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        sclValue v;
        v.setNumber(r.x);
        // The outputs start at 0, which is what the rows expect when a getter refuses: 4294967295
        // does not fit an integer, so i stays 0.
        int32_t i = 0;
        uint32_t u = 0, p = 0;
        unsigned char b = 0;
        EXPECT_EQ(r.integer, v.getInteger(i)) << r.x;
        EXPECT_EQ(r.unsigned_, v.getUnsigned(u)) << r.x;
        EXPECT_EQ(r.positive, v.getPositive(p)) << r.x;
        EXPECT_EQ(r.byte, v.getByte(b)) << r.x;
        EXPECT_EQ(r.asInteger, i) << r.x;
        EXPECT_EQ(r.asUnsigned, u) << r.x;
        // A negative byte comes out as its unsigned pattern, so -1 gives 0xFF.
        EXPECT_EQ(r.asByte, b) << r.x;
    }
    sclValue text;
    text.setString(gstr("7"));
    // Starting at 3 makes it visible that a refused getter leaves the caller's variable alone.
    double d = 3;
    int32_t t = 3;
    EXPECT_EQ(0, text.getNumber(d));
    EXPECT_EQ(0, text.getBoolean(t));
    EXPECT_EQ(3, d);
    EXPECT_EQ(3, t);
}

TEST(sclValue, TextsMoveOutOnceAndCopyOften)
{
    sclValue v;
    v.setString("a\0b", 3);
    gstr copy, moved, again;
    EXPECT_EQ(1, v.copyString(copy));
    EXPECT_EQ(1, v.copyString(copy));
    EXPECT_EQ(3, copy.length);
    EXPECT_EQ(1, v.getString(moved));
    EXPECT_EQ(gstr("a\0b", 3), moved);
    // The text has already moved out, yet the call still succeeds and hands over a null string,
    // because the kind remains 1. Callers cannot take the return value as proof that there is
    // text.
    EXPECT_EQ(1, v.getString(again));
    EXPECT_TRUE(again.isNull());
    EXPECT_EQ(1, v.kind);

    // A number turned text keeps its number bits; a text turned number loses its text.
    sclValue n;
    n.setNumber(42);
    n.setString(gstr("x"));
    EXPECT_EQ(42, n.number);
    n.setNumber(1);
    EXPECT_TRUE(n.text.isNull());

    sclValue target, source;
    target.setString(gstr("old"));
    source.setString(gstr("new"));
    target.moveFrom(source);
    EXPECT_EQ(gstr("new"), target.text);
    EXPECT_EQ(0, source.kind);
    EXPECT_TRUE(source.text.isNull());
    source.setNumber(5);
    // The target still holds "new" here, so moving a number in must also drop the old text.
    target.moveFrom(source);
    EXPECT_EQ(122, target.kind);
    EXPECT_TRUE(target.text.isNull());
    EXPECT_EQ(5, target.number);
}

TEST(sclValue, RoundingToValuePrecisionMakesNearNumbersEqual)
{
    EXPECT_NE(0.1 + 0.2, 0.3);
    EXPECT_EQ(roundToValuePrecision(0.3), roundToValuePrecision(0.1 + 0.2));
    EXPECT_EQ(0.0, roundToValuePrecision(0.0));
    EXPECT_EQ(-5.0, roundToValuePrecision(-5.0));
    // 8589934592 is 2^33. Values keep 33 significant bits, so whole numbers up to this one pass
    // unchanged, while 2^33 + 1 needs 34 bits and lies halfway between two kept numbers.
    EXPECT_EQ(8589934592.0, roundToValuePrecision(8589934592.0));
    EXPECT_EQ(8589934594.0, roundToValuePrecision(8589934593.0));
    EXPECT_EQ(-8589934592.0, roundToValuePrecision(-8589934593.0)); // halves go upwards
}

// The rounding written out in full, with no shortcut: the reference that the quick path of
// roundToValuePrecision must match bit for bit.
double roundedInFull(double x)
{
    // Zero is returned as it came to keep the sign of -0.0: the steps below would turn it into
    // +0.0, which has other bits.
    if (x == 0 || !std::isfinite(x))
        return x;
    int e = 0;
    double m = std::frexp(x, &e);
    // The mantissa lies between 0.5 and 1 in size, so multiplying by 2^33 leaves the 33 kept bits
    // as the whole part. For 8589934593 the product is 4294967296.5; adding 0.5 and taking the
    // floor gives 4294967297, which scales back to 8589934594.
    m = std::floor(m * 8589934592.0 + 0.5);
    // Rounding DBL_MAX carries the mantissa up to 2^33, so this scaling overflows to infinity; the
    // quick path must do the same.
    return std::ldexp(m, e - 33);
}

uint64_t bitsOf(double x)
{
    // Comparing bits rather than doubles tells 0.0 from -0.0, which == treats as equal.
    uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double fromBits(uint64_t b)
{
    double x = 0;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

TEST(sclValue, RoundingAtThePrecisionBoundariesGivesTheFullRoundingsBits)
{
    const double two33 = 8589934592.0;
    // A double stores 52 fraction bits after an implied leading one. Keeping 33 bits in all leaves
    // the fraction's bits 51 to 20, so bit 19 is worth exactly half a step. Subnormal numbers have
    // no implied one, which is why several of them are listed.
    const double values[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        two33 - 1,
        two33,
        two33 + 1,
        two33 + 2,
        2 * two33 - 1,
        2 * two33 + 1,
        4294967295.0,
        -2147483648.0,
        1e15 + 1,
        // 1 + 2^-32 keeps its last bit, 1 + 2^-33 is a half (upwards), 1 + 2^-34 goes.
        1 + std::ldexp(1.0, -32),
        1 + std::ldexp(1.0, -33),
        1 + std::ldexp(1.0, -34),
        1 + std::ldexp(1.0, -52),
        -(1 + std::ldexp(1.0, -33)),
        0.1,
        0.2,
        0.3,
        0.1 + 0.2,
        1.0 / 3,
        -2.0 / 3,
        // The fraction's bit 20 alone (kept), bit 19 alone (a half), both, and every bit.
        fromBits(0x3FF0000000100000),
        fromBits(0x3FF0000000080000),
        fromBits(0x3FF0000000180000),
        fromBits(0x3FFFFFFFFFFFFFFF),
        fromBits(0x3FFFFFFFFFF00000),
        DBL_MIN,
        -DBL_MIN,
        DBL_MAX,
        -DBL_MAX,
        DBL_TRUE_MIN,
        fromBits(0x000FFFFFFFFFFFFF),
        fromBits(0x0000000000100000),
        fromBits(0x0000000000180000),
        fromBits(0x0000000100000001),
        HUGE_VAL,
        -HUGE_VAL,
    };
    for (double x : values)
        EXPECT_EQ(bitsOf(roundedInFull(x)), bitsOf(roundToValuePrecision(x))) << x << " " << std::hex << bitsOf(x);
    // NaN is tested apart from the table, since only its being NaN matters and not its bits.
    EXPECT_TRUE(std::isnan(roundToValuePrecision(NAN)));
    // Numbers of every exponent with few or many low bits set.
    uint64_t state = 88172645463325252u;
    for (int i = 0; i < 200000; ++i) {
        // These shifts produce a repeatable sequence from the fixed seed, so a failure recurs on
        // the next run. The state must not be zero, or it would stay zero.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Odd rounds use all 64 bits. Even rounds clear the low 20 bits and put the top four
        // there, giving a remainder of at most 15, far below the half step of 2^19.
        uint64_t b = (i & 1) ? state : (state & ~uint64_t(0xFFFFF)) | (state >> 60);
        double x = fromBits(b);
        if (std::isnan(x))
            continue;
        ASSERT_EQ(bitsOf(roundedInFull(x)), bitsOf(roundToValuePrecision(x))) << std::hex << b;
    }
}

// Every whole millisecond from 1 ms to a minute, written as seconds the way a program writes
// them, comes back whole; half of them lie just below their count once rounded to the value
// precision.
TEST(sclValue, SecondsBecomeWholeMillisecondsWithoutLosingTheLastOne)
{
    int32_t shortfalls = 0;
    for (int32_t k = 1; k <= 60000; ++k) {
        const double seconds = k / 1000.0; // the double that the text "0.754" reads as
        // The count goes up for each mismatch, but only the first five are reported; the total is
        // checked after the loop.
        if (millisecondsOf(seconds) != k && ++shortfalls <= 5)
            ADD_FAILURE() << seconds << " s gives " << millisecondsOf(seconds) << " ms";
    }
    EXPECT_EQ(0, shortfalls);

    // Near 754, 33 significant bits leave steps of 2^-23, about 0.0000001. So 753.9999 stays
    // distinct from 754 and its fraction is dropped, while an error in a double's last bits
    // disappears.
    struct row {
        const char* name;
        double seconds;
        double milliseconds;
    } rows[] = {
        {"the example of the fault", 0.754, 754},
        {"zero", 0, 0},
        {"below a millisecond", 0.0004, 0},
        {"the fraction of a millisecond is dropped", 0.7539, 753},
        {"just below a whole millisecond, as a program writes it", 0.7539999, 753},
        {"a computed value", 0.1 + 0.2, 300},
        {"a read value times 0.001", 754 * 0.001, 754},
        {"the longest bistate delay", 2147483.647, 2147483647},
        {"the longest wait", 4294967.294, 4294967294},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.milliseconds, millisecondsOf(r.seconds)) << r.name;

    EXPECT_EQ(-3.0, wholeAtValuePrecision(-3.7)) << "toward zero";
    // Between 2 and 4 the step is 2^-31, so a shortfall of 0.00000000001 rounds away to -4 before
    // the fraction is cut.
    EXPECT_EQ(-4.0, wholeAtValuePrecision(-3.99999999999)) << "a negative whole number stays whole";
    EXPECT_TRUE(std::isnan(wholeAtValuePrecision(NAN)));
}

TEST(sclValue, StreamFormIsTheKindWordThenTheContent)
{
    sclValue seven;
    seven.setNumber(7);
    sclValue text;
    text.setString(gstr("ab"));
    sclValue truth;
    // Any true value is stored as one byte, so 5 must be written, and come back, as 1.
    truth.setBoolean(5);
    sclValue none;
    struct row {
        const sclValue* value;
        // The lengths are given explicitly because the literals begin with zero bytes. The kind
        // takes four bytes, highest first; a text then has two mark bytes and a two-byte length
        // before its characters.
        std::string bytes;
    } rows[] = {
        {&seven, std::string("\0\0\0\x7A", 4) + "+7.000000000000000e+000"},
        {&text, std::string("\0\0\0\x01\x55\x57\0\x02", 8) + "ab"},
        {&truth, std::string("\0\0\0\x04\x01", 5)},
        {&none, std::string("\0\0\0\0", 4)},
    };
    for (const row& r : rows) {
        gmemoryStream stream;
        r.value->writeTo(stream);
        EXPECT_EQ(r.bytes, written(stream));
        sclValue back;
        // Reading into a value that already holds 99 shows that the old content is replaced, even
        // when the stream says none.
        back.setNumber(99);
        back.readFrom(stream);
        EXPECT_EQ(r.value->kind, back.kind);
        // The read must stop exactly at the end of the value, or the next item in a longer stream
        // would be misread.
        EXPECT_EQ(stream.size(), stream.readPosition());
        if (r.value->kind == 122) {
            EXPECT_EQ(7, back.number);
        } else if (r.value->kind == 1) {
            EXPECT_EQ(gstr("ab"), back.text);
        } else if (r.value->kind == 4) {
            EXPECT_EQ(1, back.truth);
        }
    }
}

TEST(sclValue, StreamFaultsPassThrough)
{
    auto faultOf = [](const std::string& bytes) {
        gmemoryStream stream;
        stream.setBytes(bytes.data(), bytes.size());
        sclValue v;
        try {
            v.readFrom(stream);
        } catch (fsocketError e) {
            return static_cast<int>(e);
        }
        return 0;
    };
    // Altered mark bytes before the text length give fault 3; the two inputs after it are cut
    // short, in the number and in the kind word, and give 13.
    EXPECT_EQ(3, faultOf(std::string("\0\0\0\x01\x12\x34\0\x02", 8) + "ab"));
    EXPECT_EQ(13, faultOf(std::string("\0\0\0\x02", 4) + "+7.0"));
    EXPECT_EQ(13, faultOf(std::string("\0\0", 2)));
}

TEST(sclValue, KindWordFromAPeerIsKeptButNeverTrustedForConversion)
{
    // A peer may claim the integer ranges for a number that has none of them.
    gmemoryStream stream;
    // The sum is 122, the same word that 7 gets, but the number that follows is far above
    // 4294967295.
    stream.writeInt32(2 | 8 | 16 | 32 | 64);
    stream.writeDouble(1e20);
    stream.flush();
    sclValue v;
    v.readFrom(stream);
    EXPECT_EQ(122, v.kind);
    int32_t i = 0;
    uint32_t u = 0;
    unsigned char b = 0;
    // The flags alone would allow all four conversions, so the getters must also check the number
    // itself before converting.
    EXPECT_EQ(0, v.getInteger(i));
    EXPECT_EQ(0, v.getUnsigned(u));
    EXPECT_EQ(0, v.getPositive(u));
    EXPECT_EQ(0, v.getByte(b));
}

}
