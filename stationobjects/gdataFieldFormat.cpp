/*
 * Reads a number's type, checks it against the field's width and justification, and writes values
 * in that form. Raw bytes, binary integers and BCD are built directly in encode, while digit text
 * goes through formatInBase, which produces the digits in reverse, and applyWidth, which turns
 * them round and pads or cuts them. setDefaultWidth must run before isComplete, because a width
 * still at -1 is not 0 and would count as given.
 */
#include "stationobjects/gdataFieldFormat.h"

#include "base/gbyteForm.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gnumberType.h"

int gdataFieldFormat::setAttribute(int32_t token, const gstr& value, bool allowance)
{
    if (token != kwTYPE)
        return field.setAttribute(token, value, allowance, true);
    if (type != numberType::none)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t word = -1;
    int result = parseKeywordItem(value.c_str(), next, word);
    if (result == 0)
        return setter::badValue;
    int32_t code = numberType::fromKeyword(word);
    // A signed type is refused unless the owner passes the allowance.
    if (code == numberType::none || (numberType::isSigned(code) && !allowance))
        return setter::badValue;
    if (code != numberType::hex) {
        if (result != 1)
            return setter::badValue;
        type = code;
        return setter::accepted;
    }
    if (result != 2)
        return setter::badValue;
    gstr item;
    // HEX needs exactly one more item, a single A or a, whose case becomes the case of all the
    // letter digits.
    if (item.interpretItem(next, next) != 1 || item.length != 1 || (item.at(0) != 'A' && item.at(0) != 'a'))
        return setter::badValue;
    type = code;
    letter = item.data[0];
    return setter::accepted;
}

int gdataFieldFormat::isComplete() const
{
    int32_t width = field.width;
    if (!numberType::widthFits(type, width))
        return 0;
    bool justified = field.justification != gfieldWidth::noJustification;
    bool needsJustification = numberType::isText(type) && width != 0;
    // Justification is required for digit text with a width and refused everywhere else, as it
    // would have no effect there.
    return justified == needsJustification ? 1 : 0;
}

gstr gdataFieldFormat::placeholder() const
{
    gstr zeros;
    zeros.setLength(field.width > 0 ? field.width : 0);
    for (int32_t i = 0; i < zeros.length; ++i)
        zeros.data[i] = 0;
    return zeros;
}

gstr gdataFieldFormat::encode(uint32_t value) const
{
    gstr out;
    int32_t width = field.width > 0 ? field.width : 0;
    if (type == numberType::byte || type == numberType::signedByte) {
        // Only the low eight bits are sent: 0x1FF goes out as 0xFF.
        char b = static_cast<char>(value & 0xFF);
        out.assign(&b, 1);
    } else if (numberType::isMultibyte(type)) {
        out.setLength(width);
        const auto order = numberType::isLowFirst(type) ? byteForm::byteOrder::lowFirst : byteForm::byteOrder::highFirst;
        byteForm::putInteger(reinterpret_cast<unsigned char*>(out.data), width, order, value);
    } else if (type == numberType::bcd) {
        out.setLength(width);
        byteForm::putBcd(reinterpret_cast<unsigned char*>(out.data), width, value);
    } else if (numberType::isText(type)) {
        out = formatInBase(value, static_cast<uint32_t>(numberType::base(type)));
    } else {
        out.setLength(0);
    }
    return out;
}

gstr gdataFieldFormat::formatInBase(uint32_t value, uint32_t base) const
{
    // Base 2 is the longest case: a 32-bit value has at most 32 digits.
    char digits[32];
    int32_t count = 0;
    // The loop runs at least once, so 0 yields the digit 0 rather than an empty text. In base 16,
    // 0x2F is stored as F, then 2.
    do {
        uint32_t r = value % base;
        value /= base;
        digits[count++] = static_cast<char>(r < 10 ? '0' + r : letter + (r - 10));
    } while (value != 0);
    return applyWidth(digits, count);
}

gstr gdataFieldFormat::applyWidth(const char* digits, int32_t count) const
{
    int32_t width = field.width > 0 ? field.width : 0;
    int32_t total = width ? width : count;
    int32_t pad = total > count ? total - count : 0;
    gstr out;
    out.setLength(total);
    char fill = field.fill.state == gfillCharacter::givenCharacter ? static_cast<char>(field.fill.character) : ' ';
    bool left = field.justification == gfieldWidth::left;
    int32_t at = 0;
    if (pad > 0 && !left)
        for (; at < pad; ++at)
            out.data[at] = fill;
    // Copying starts at the highest digit that fits. For 123, stored as 3, 2, 1, a width of 5
    // gives two fill characters and 123, or 123 and two fill characters with LEFT; a width of 2
    // gives 23.
    for (int32_t i = total - pad - 1; i >= 0; --i)
        out.data[at++] = digits[i];
    for (; at < total; ++at)
        out.data[at] = fill;
    return out;
}
