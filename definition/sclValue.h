#pragma once
// The one value type of the script language: a text, a number or a truth value. A number also
// carries the integer ranges it fits, so a caller asks for "an unsigned" or "a byte" with one
// bit test. The same bits are the argument type words of the built-in functions.
//
// Getters answer 1 and store the converted value when the kind word has their bit, else 0 and
// leave the output untouched: the caller turns a 0 into the script error it wants.
#include <cstdint>
#include <cstring>

#include "base/gstr.h"

class gbyteStream;

class sclValue {
public:
    // Bits of the kind word; noKind for no value yet (and from sclNameType, for no name).
    static constexpr int32_t noKind = 0;
    static constexpr int32_t stringKind = 1;
    static constexpr int32_t numberKind = 2;
    static constexpr int32_t booleanKind = 4;
    static constexpr int32_t integerRange = 8;   // -2147483648 .. 2147483647
    static constexpr int32_t unsignedRange = 16; // 0 .. 4294967295
    static constexpr int32_t positiveRange = 32; // 1 .. 4294967295
    static constexpr int32_t byteRange = 64;     // -128 .. 255

    // 0: no value yet. Exactly one of the three kinds is set in a value that holds something.
    int32_t kind = 0;
    double number = 0;
    int32_t truth = 0;
    gstr text;

    sclValue() = default;
    sclValue(const sclValue& other) = default;
    sclValue(sclValue&& other) noexcept = default;
    sclValue& operator=(const sclValue& other) = default;
    sclValue& operator=(sclValue&& other) noexcept = default;

    // A text held before is freed; the kind word follows the ranges that x fits.
    sclValue& setNumber(double x)
    {
        if (kind & stringKind)
            text.clear();
        number = x;
        kind = rangesOf(x);
        return *this;
    }
    // numberKind and the range bits of the ranges that x fits.
    static int32_t rangesOf(double x)
    {
        // Within the range (which NaN never is) the cast is exact for whole numbers only.
        if (!(x >= -2147483648.0 && x <= 4294967295.0))
            return numberKind;
        int64_t n = static_cast<int64_t>(x);
        if (static_cast<double>(n) != x)
            return numberKind;
        return numberKind | (n <= 2147483647 ? integerRange : 0) | (n >= 0 ? unsignedRange : 0) | (n >= 1 ? positiveRange : 0) |
               (n >= -128 && n <= 255 ? byteRange : 0);
    }
    // Copies the bytes (any bytes, NUL included); the number part keeps its old bits.
    void setString(const gstr& s);
    void setString(const char* bytes, int32_t count);
    // Takes the text over; s is left null.
    void adoptString(gstr& s);
    // Any non-zero value counts as true; it is stored unchanged.
    void setBoolean(int32_t b);
    // Takes other's content over: a text is moved, a number or truth copied; other is left
    // with kind word 0.
    void moveFrom(sclValue& other);

    int32_t kindOf() const { return kind & 7; }

    // Moves the text out (the value keeps its kind word with a null text): the reading of a
    // built-in function's argument, which is discarded after the call.
    int getString(gstr& out);
    int copyString(gstr& out) const;
    int getNumber(double& out) const;
    // Rounded to the nearest whole number (halves upwards).
    int getInteger(int32_t& out) const;
    int getUnsigned(uint32_t& out) const;
    int getPositive(uint32_t& out) const;
    // Reduced to 8 bits: -1 gives 0xFF.
    int getByte(unsigned char& out) const;
    int getBoolean(int32_t& out) const;

    // The kind word as a 32-bit integer, then the text, the 23-character number or one byte
    // (1 for any true value). A kind word without a kind writes nothing more.
    void writeTo(gbyteStream& stream) const;
    // The kind word is kept as read, not recomputed. Stream faults pass through (fsocketError
    // 3 for a malformed text header, 13 for a short read); the value then holds what was read.
    void readFrom(gbyteStream& stream);
};

// The rounding proper, for a number that may change.
double roundedToValuePrecision(double x);

// x rounded to 33 significant bits (halves upwards): script numbers are compared after it, so
// that 0.1 + 0.2 equals 0.3.
inline double roundToValuePrecision(double x)
{
    // With its 20 lowest fraction bits clear, x has at most 33 significant bits (a subnormal
    // fewer still): the rounding would give it back bit for bit, as it gives back zero and the
    // infinities. Whole numbers below 2^33, the loop counters, are all of this kind.
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if ((bits & 0xFFFFF) == 0)
        return x;
    return roundedToValuePrecision(x);
}

// x, a script number scaled to a count (seconds times 1000 for milliseconds), as the whole
// number it stands for: the nearest one when x equals it at the precision of script values,
// else x with its fraction dropped (toward zero). Rounding to that precision moves a number by
// up to 2^-34 of itself: 0.754 s becomes 753.99999997 ms, which a plain truncation would cut
// to 753; 753.9 ms stays 753.
double wholeAtValuePrecision(double x);

// Seconds as whole milliseconds, the fraction of a millisecond dropped: the delays and waits
// of the script statements. Negative seconds give a negative count; the caller refuses them.
inline double millisecondsOf(double seconds) { return wholeAtValuePrecision(roundToValuePrecision(seconds) * 1000); }
