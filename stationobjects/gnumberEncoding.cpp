/*
 * Collects the settings of a number field and uses them to read an unsigned 32-bit value from a
 * reply's bytes. setAttribute stores one keyword at a time, isComplete then judges type, width and
 * fill characters together, and decode works from the result without changing it. Binary and BCD
 * fields take exactly width bytes, while text fields skip leading characters, gather digits and
 * check where the field ends.
 */
#include "stationobjects/gnumberEncoding.h"

#include <utility>

#include "base/gbyteForm.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gnumberType.h"

namespace {

int decodeBinary(int32_t type, int32_t width, const unsigned char* p, uint32_t& value)
{
    // Signs are the owner's business: a signed type gives its bytes as they are.
    if (type == numberType::bcd)
        return byteForm::bcdOf(p, width, byteForm::bcdNibbles::refused, UINT32_MAX, value) ? 1 : 0;
    // The bytes 34 12 (hex) give 0x1234 when the low byte comes first and 0x3412 otherwise.
    const auto order = numberType::isLowFirst(type) ? byteForm::byteOrder::lowFirst : byteForm::byteOrder::highFirst;
    byteForm::integerOf(p, type == numberType::byte || type == numberType::signedByte ? 1 : width, order,
                        byteForm::signedness::unsignedValue, value);
    return 1;
}

}

int gnumberEncoding::setAttribute(int32_t token, const gstr& value, bool allowSigned)
{
    if (token == kwTYPE) {
        if (type != numberType::none)
            return setter::givenTwice;
        int32_t word = -1;
        if (parseKeyword(value.c_str(), word) != 1)
            return setter::badValue;
        int32_t code = numberType::fromKeyword(word);
        if (code == numberType::none || (numberType::isSigned(code) && !allowSigned))
            return setter::badValue;
        type = code;
        return setter::accepted;
    }
    if (token == kwWIDTH) {
        if (width != -1)
            return setter::givenTwice;
        const char* next = nullptr;
        int32_t n = 0;
        int result = parseIntegerItem(value.c_str(), next, n);
        if (result == 0 || n < 0)
            return setter::badValue;
        // A variable-length field has no end to check: what follows its width is ignored.
        if (result == 2 && n > 0) {
            // Parsed into a local, so a bad item leaves both trailing and width as they were.
            gstr text;
            if (text.interpretItem(next, next) != 1)
                return setter::badValue;
            trailing = std::move(text);
        }
        width = n;
        return setter::accepted;
    }
    if (token == kwLEADING) {
        if (!leading.isNull())
            return setter::givenTwice;
        gstr text;
        const char* next = nullptr;
        if (text.interpretItem(value.c_str(), next) != 1)
            return setter::badValue;
        // An empty item must still be a buffer: given but empty means "up to the first digit".
        if (text.isNull())
            text.setLength(0);
        leading = std::move(text);
        return setter::accepted;
    }
    return setter::unknown;
}

int gnumberEncoding::isComplete() const
{
    if (!numberType::widthFits(type, width))
        return 0;
    // Only the text branch of decode looks at the fill characters, so giving them with a binary or
    // BCD type is refused.
    if (!numberType::isText(type) && (!leading.isNull() || !trailing.isNull()))
        return 0;
    return 1;
}

int gnumberEncoding::decode(const char*& cursor, int32_t available, uint32_t& target) const
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(cursor);
    if (!numberType::isText(type)) {
        if (type == numberType::none || width < 1 || available < width)
            return 0;
        uint32_t value = 0;
        if (!decodeBinary(type, width, p, value))
            return 0;
        target = value;
        cursor += width;
        return 1;
    }
    int32_t base = numberType::base(type);
    int32_t fixed = width > 0 ? width : 0;
    // A fixed field must end at its width, so one that does not fit what is left cannot match.
    if (fixed > available)
        return 0;
    int32_t limit = fixed ? fixed : available;
    int32_t i = 0;
    // With leading null the first byte must already be a digit. With leading empty, "T=25" in base
    // 10 skips two bytes and reads 25.
    if (!leading.isNull()) {
        if (leading.length > 0) {
            while (i < limit && isFillCharacter(leading, p[i]))
                ++i;
        } else {
            while (i < limit && byteForm::digitValue(p[i], base) < 0)
                ++i;
        }
    }
    uint64_t value = 0;
    int32_t digits = 0;
    for (; i < limit; ++i, ++digits) {
        int d = byteForm::digitValue(p[i], base);
        if (d < 0)
            break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Checked after each digit, so the value entering a step fits 32 bits and the 64-bit
        // product cannot wrap, even in base 16.
        if (value > UINT32_MAX)
            return 0;
    }
    if (digits == 0)
        return 0;
    if (fixed) {
        if (!endsAtWidth(trailing, p, i, fixed))
            return 0;
        i = fixed;
    }
    // Target and cursor change only once every check has passed, which keeps the promise that a
    // failed read changes nothing.
    target = static_cast<uint32_t>(value);
    cursor += i;
    return 1;
}

uint32_t gnumberEncoding::reduceToWidth(uint32_t value) const
{
    if (type == numberType::byte || type == numberType::signedByte)
        return value & 0xFFu;
    if (numberType::isMultibyte(type))
        return width >= 1 && width < 4 ? value & ((1u << (8 * width)) - 1u) : value;
    // A BCD byte holds two decimal digits, hence 100 for each byte of width.
    uint64_t base = type == numberType::bcd ? 100 : static_cast<uint64_t>(numberType::base(type));
    if (base == 0 || width <= 0)
        return value;
    uint64_t modulus = 1;
    for (int32_t i = 0; i < width; ++i) {
        modulus *= base;
        // Once the modulus passes 32 bits, no value can be cut by it. Below that, a DECIMAL field
        // of width 3 turns 12345 into 345.
        if (modulus > UINT32_MAX)
            return value;
    }
    return static_cast<uint32_t>(value % modulus);
}

bool isFillCharacter(const gstr& set, unsigned char c)
{
    for (int32_t i = 0; i < set.length; ++i)
        if (set.at(i) == c)
            return true;
    return false;
}

bool endsAtWidth(const gstr& trailing, const unsigned char* p, int32_t i, int32_t width)
{
    if (!trailing.isNull()) {
        if (trailing.length == 0)
            return true;
        // Stops at the first byte outside the set, so a stray character before the width makes the
        // comparison below fail.
        while (i < width && isFillCharacter(trailing, p[i]))
            ++i;
    }
    return i == width;
}
