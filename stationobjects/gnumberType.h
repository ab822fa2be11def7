#pragma once
// The TYPE words of number fields in messages, and their codes. The signed codes carry the same
// bytes as their unsigned twins; only an owner that allows them accepts them.
#include <cstdint>

namespace numberType {
constexpr int32_t none = 0;
constexpr int32_t byte = 1;
constexpr int32_t signedByte = 2;
constexpr int32_t multibyteLoHi = 3;
constexpr int32_t signedMultibyteLoHi = 4;
constexpr int32_t multibyteHiLo = 5;
constexpr int32_t signedMultibyteHiLo = 6;
constexpr int32_t bcd = 7;
constexpr int32_t decimal = 8;
constexpr int32_t hex = 9;
constexpr int32_t binary = 10;
constexpr int32_t octal = 11;

// The code of a TYPE word of the lexicon, or `none` when the word names no number type.
int32_t fromKeyword(int32_t token);
constexpr bool isSigned(int32_t type) { return type == signedByte || type == signedMultibyteLoHi || type == signedMultibyteHiLo; }
constexpr bool isText(int32_t type) { return type >= decimal && type <= octal; }
constexpr bool isMultibyte(int32_t type) { return type >= multibyteLoHi && type <= signedMultibyteHiLo; }
// Whether a field of the type may have that width: a byte is one byte wide, BCD at least one
// and a multibyte value two to four; a text type takes any width (0: as wide as it needs).
constexpr bool widthFits(int32_t type, int32_t width)
{
    if (type == none)
        return false;
    if (type == byte || type == signedByte)
        return width == 1;
    if (type == bcd)
        return width >= 1;
    return !isMultibyte(type) || (width >= 2 && width <= 4);
}
constexpr bool isLowFirst(int32_t type) { return type == multibyteLoHi || type == signedMultibyteLoHi; }
// 10, 16, 2 or 8 for the text types, else 0.
constexpr int32_t base(int32_t type)
{
    return type == decimal ? 10 : type == hex ? 16 : type == binary ? 2 : type == octal ? 8 : 0;
}
}
