/*
 * Sets script values, reads them back through their getters and passes them through a byte stream.
 * The kind word links these tests: 1 marks a text, 2 a number and 4 a truth value, and a number
 * carries further bits for the integer ranges it fits. Each test builds its own values, so no
 * order between the tests matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/gbyteStream.h"
#include "script/sclValue.h"

namespace {

std::string written(gmemoryStream& stream)
{
    // Flushing comes first so that the bytes and the size cover all that was written. The explicit
    // length keeps the zero bytes, at which a C string would stop.
    stream.flush();
    return std::string(reinterpret_cast<const char*>(stream.bytes()), stream.size());
}

// Beside the 2 of a number, 8 means it fits int32_t, 16 a whole number from 0 to 4294967295, 32
// the same without zero, and 64 a whole number from -128 to 255. So 255 gives 2 + 8 + 16 + 32 + 64
// = 122, 256 loses the 64 and gives 58, and -1 gives 2 + 8 + 64 = 74. Fractions, infinities and
// NaN keep the bare 2.
TEST(sclValue, NumberKindWordTellsTheRangesItFits)
{
    struct row {
        double x;
        int32_t kind;
    } rows[] = {
        {255, 122},        {256, 58},         {2147483647.0, 58}, {2147483648.0, 50}, {4294967295.0, 50},
        {4294967296.0, 2}, {-1, 74},          {-128, 74},         {-129, 10},         {-2147483648.0, 10},
        {-2147483649.0, 2}, {0.5, 2},         {-0.0, 90},         {0, 90},            {HUGE_VAL, 2},
        {-HUGE_VAL, 2},    {NAN, 2},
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
        {-1, 1, 0, 0, 1, -1, 0, 0xFF},
        {0, 1, 1, 0, 1, 0, 0, 0},
        {200, 1, 1, 1, 1, 200, 200, 200},
        {4294967295.0, 0, 1, 1, 0, 0, 4294967295u, 0},
        {-129, 1, 0, 0, 0, -129, 0, 0},
        {2.5, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        sclValue v;
        v.setNumber(r.x);
        // A getter that answers 0 leaves its output alone, so these presets are what the table
        // expects for a refusal: 4294967295 leaves i at 0.
        int32_t i = 0;
        uint32_t u = 0, p = 0;
        unsigned char b = 0;
        EXPECT_EQ(r.integer, v.getInteger(i)) << r.x;
        EXPECT_EQ(r.unsigned_, v.getUnsigned(u)) << r.x;
        EXPECT_EQ(r.positive, v.getPositive(p)) << r.x;
        EXPECT_EQ(r.byte, v.getByte(b)) << r.x;
        EXPECT_EQ(r.asInteger, i) << r.x;
        EXPECT_EQ(r.asUnsigned, u) << r.x;
        EXPECT_EQ(r.asByte, b) << r.x;
    }
    sclValue text;
    text.setString(gstr("7"));
    // The text "7" is not converted to a number, and the preset 3 must survive both refused reads.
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
    // getString moves the text out but leaves the kind at 1, so a second call still answers 1 and
    // yields a null text.
    EXPECT_EQ(1, v.getString(moved));
    EXPECT_EQ(gstr("a\0b", 3), moved);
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
    // A source emptied by a move can be set again, and a number moved over a text must also drop
    // that text.
    source.setNumber(5);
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
    // At 2^33 the kept precision has steps of 2, so 8589934593 lies halfway between two kept
    // values and goes to the upper one.
    EXPECT_EQ(8589934592.0, roundToValuePrecision(8589934592.0));
    EXPECT_EQ(8589934594.0, roundToValuePrecision(8589934593.0));
    EXPECT_EQ(-8589934592.0, roundToValuePrecision(-8589934593.0)); // halves go upwards
}

TEST(sclValue, StreamFormIsTheKindWordThenTheContent)
{
    sclValue seven;
    seven.setNumber(7);
    sclValue text;
    text.setString(gstr("ab"));
    sclValue truth;
    truth.setBoolean(5);
    sclValue none;
    // The kind word takes four bytes, high byte first. A text adds the mark 55 57, a two-byte
    // length and its bytes; a truth value adds one byte, 1 even when set from 5; kind 0 adds
    // nothing.
    struct row {
        const sclValue* value;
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
        back.setNumber(99);
        back.readFrom(stream);
        EXPECT_EQ(r.value->kind, back.kind);
        // A reader that stopped short or went too far would misplace whatever follows in the
        // stream.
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
    // Fault 3 answers a wrong mark before a text, fault 13 bytes that run out, here inside a
    // number and inside the kind word itself.
    EXPECT_EQ(3, faultOf(std::string("\0\0\0\x01\x12\x34\0\x02", 8) + "ab"));
    EXPECT_EQ(13, faultOf(std::string("\0\0\0\x02", 4) + "+7.0"));
    EXPECT_EQ(13, faultOf(std::string("\0\0", 2)));
}

TEST(sclValue, KindWordFromAPeerIsKeptButNeverTrustedForConversion)
{
    // A peer may claim the integer ranges for a number that has none of them.
    gmemoryStream stream;
    // The sum is 122, the word that 7 would have, but 1e20 exceeds every integer range. The
    // getters must therefore test the number itself, since converting an out-of-range double to an
    // integer is undefined in C++.
    stream.writeInt32(2 | 8 | 16 | 32 | 64);
    stream.writeDouble(1e20);
    stream.flush();
    sclValue v;
    v.readFrom(stream);
    EXPECT_EQ(122, v.kind);
    int32_t i = 0;
    uint32_t u = 0;
    unsigned char b = 0;
    EXPECT_EQ(0, v.getInteger(i));
    EXPECT_EQ(0, v.getUnsigned(u));
    EXPECT_EQ(0, v.getPositive(u));
    EXPECT_EQ(0, v.getByte(b));
}

}
