#pragma once
// Numbers as device bytes carry them, each form read and written in one place: an integer of n
// bytes in either byte order, unsigned or two's complement of its width; packed BCD, two decimal
// digits a byte, the first byte highest; a digit's value in a base.
//
// The caller picks the arithmetic. An unsigned integer type keeps the value modulo its range (of
// a field wider than the type, the least significant bytes); a floating type rounds at each byte
// and refuses a value that could pass its largest. Nothing (n <= 0) reads as 0.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "platform/charclass.h"

namespace byteForm {

enum class byteOrder : int32_t {
    highFirst = 0, // the first byte is the most significant
    lowFirst = 1,  // the first byte is the least significant
};

enum class signedness : int32_t {
    unsignedValue = 0,
    twosComplement = 1, // of the field's width: its most significant bit weighs negative
};

// What a BCD nibble above 9 means.
enum class bcdNibbles : int32_t {
    refused = 0,   // the bytes are not BCD
    faceValue = 1, // it counts as the digit it would be: 0x1A reads as 20
};

// The types a value may be read into: narrower integers would be promoted to int and overflow.
template <typename T>
constexpr bool isArithmetic = std::is_floating_point_v<T> || (std::is_unsigned_v<T> && sizeof(T) >= sizeof(uint32_t));

// The byte of the given rank among n (rank 0: the most significant).
constexpr unsigned char byteOfRank(const unsigned char* p, int32_t n, byteOrder order, int32_t rank)
{
    return p[order == byteOrder::highFirst ? rank : n - 1 - rank];
}

// The integer of the n bytes at p. False only for a floating T, when a further byte would be
// added to a value of at least its largest / 256.
template <typename T>
bool integerOf(const unsigned char* p, int32_t n, byteOrder order, signedness sign, T& out)
{
    static_assert(isArithmetic<T>);
    if (n <= 0) {
        out = 0;
        return true;
    }
    // The sign rides on the most significant byte, so the width's sign extension comes with it.
    const unsigned char first = byteOfRank(p, n, order, 0);
    T value = sign == signedness::twosComplement ? static_cast<T>(static_cast<int8_t>(first)) : static_cast<T>(first);
    for (int32_t rank = 1; rank < n; ++rank) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::fabs(value) >= std::numeric_limits<T>::max() / 256)
                return false;
        }
        value = value * 256 + byteOfRank(p, n, order, rank);
    }
    out = value;
    return true;
}

// The low `bytes` bytes of raw as a two's complement number of that width; from eight bytes on,
// raw as it stands.
constexpr int64_t twosComplementOf(uint64_t raw, int32_t bytes)
{
    if (bytes <= 0 || bytes >= 8)
        return static_cast<int64_t>(raw);
    const uint64_t sign = uint64_t{1} << (8 * bytes - 1);
    const uint64_t low = raw & ((sign << 1) - 1);
    return static_cast<int64_t>((low ^ sign) - sign);
}

// The two digits of a packed BCD byte as one number (0 to 99; face values up to 165), or -1 when
// a nibble above 9 is refused.
constexpr int bcdPairOf(unsigned char b, bcdNibbles nibbles)
{
    const int high = b >> 4, low = b & 0x0F;
    if (nibbles == bcdNibbles::refused && (high > 9 || low > 9))
        return -1;
    return high * 10 + low;
}

// The packed BCD number of the n bytes at p, the first byte highest. False on a refused nibble,
// or when the value would pass `largest`: an integer T checks each pair exactly, a floating T
// stops as soon as the value so far reaches largest / 100.
template <typename T>
bool bcdOf(const unsigned char* p, int32_t n, bcdNibbles nibbles, T largest, T& out)
{
    static_assert(isArithmetic<T>);
    T value = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int pair = bcdPairOf(p[k], nibbles);
        if (pair < 0)
            return false;
        if constexpr (std::is_floating_point_v<T>) {
            if (value >= largest / 100)
                return false;
        } else {
            const T digits = static_cast<T>(pair);
            if (digits > largest || value > (largest - digits) / 100)
                return false;
        }
        value = value * 100 + static_cast<T>(pair);
    }
    out = value;
    return true;
}

// Writes a whole value into the n bytes at out. An integer gives its low n bytes, zeros above
// its width; a floating value gives as many bytes as asked, two's complement when negative.
template <typename T>
void putInteger(unsigned char* out, int32_t n, byteOrder order, T value)
{
    static_assert(isArithmetic<T>);
    bool negative = false;
    if constexpr (std::is_floating_point_v<T>) {
        // A negative value's bytes are the complements of those of -value - 1: no 256^n is
        // formed, so long fields do not overflow.
        negative = value < 0;
        if (negative)
            value = -value - 1;
    }
    for (int32_t rank = n - 1; rank >= 0; --rank) {
        unsigned byte = 0;
        if constexpr (std::is_floating_point_v<T>) {
            byte = static_cast<unsigned>(std::floor(std::fmod(value, 256)));
            value = std::floor(value / 256);
        } else {
            byte = static_cast<unsigned>(value & 0xFF);
            value >>= 8;
        }
        if (negative)
            byte = ~byte & 0xFF;
        out[order == byteOrder::highFirst ? rank : n - 1 - rank] = static_cast<unsigned char>(byte);
    }
}

// One packed BCD byte of a number 0 to 99.
constexpr unsigned char bcdByteOf(unsigned pair) { return static_cast<unsigned char>((pair / 10) << 4 | pair % 10); }

// Writes the last 2n decimal digits of a whole value at least 0 as packed BCD, the first byte
// highest.
template <typename T>
void putBcd(unsigned char* out, int32_t n, T value)
{
    static_assert(isArithmetic<T>);
    for (int32_t k = n - 1; k >= 0; --k) {
        unsigned pair = 0;
        if constexpr (std::is_floating_point_v<T>) {
            pair = static_cast<unsigned>(std::floor(std::fmod(value, 100)));
            value = std::floor(value / 100);
        } else {
            pair = static_cast<unsigned>(value % 100);
            value /= 100;
        }
        out[k] = bcdByteOf(pair);
    }
}

// The value of c as a digit of the base (2 to 16, letters in either case), or -1.
inline int digitValue(unsigned char c, int32_t base)
{
    const int v = asciiHexValue(c);
    return v < base ? v : -1;
}

} // namespace byteForm
