/*
 * Composes a field that counts the bytes of the fields after it in the same command. Because those
 * bytes may not exist yet when the field's turn comes, the value pass only reserves room and the
 * measure pass puts the number there. The defaults must be set before encoding, as they replace
 * the marks of options not given.
 */
#include "stationobjects/glengthCommandElement.h"

#include <utility>

#include "definition/gkeywordTokens.h"

namespace {

int setCount(const gstr& value, int32_t& target)
{
    // -1 marks a count not given, which is also why negative counts are refused below.
    if (target != -1)
        return setter::givenTwice;
    int32_t n = 0;
    if (parseInteger(value.c_str(), n) != 1 || n < 0)
        return setter::badValue;
    target = n;
    return setter::accepted;
}

}

int glengthCommandElement::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSKIP_FIRST: return setCount(value, skipFirst);
    case kwSKIP_LAST: return setCount(value, skipLast);
    case kwOFFSET: {
        if (offset != INT32_MAX)
            return setter::givenTwice;
        int32_t n = 0;
        // The largest integer marks an offset not given: it cannot be one.
        if (parseInteger(value.c_str(), n) != 1 || n == INT32_MAX)
            return setter::badValue;
        offset = n;
        return setter::accepted;
    }
    case kwCHAR_SIZE: {
        if (charSize != 0)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n < 1 || n > 4)
            return setter::badValue;
        charSize = static_cast<uint8_t>(n);
        return setter::accepted;
    }
    default: break;
    }
    // The format sees only the keywords that the base element does not know.
    int result = gcommandElement::setAttribute(token, value);
    if (result != setter::unknown)
        return result;
    return format.setAttribute(token, value, false);
}

void glengthCommandElement::setDefaults()
{
    if (charSize == 0)
        charSize = 1;
    if (skipFirst == -1)
        skipFirst = 0;
    if (skipLast == -1)
        skipLast = 0;
    if (offset == INT32_MAX)
        offset = 0;
    format.setDefaultWidth();
}

int glengthCommandElement::isComplete() { return gcommandElement::isComplete() && format.isComplete() ? 1 : 0; }

bool glengthCommandElement::measure(int64_t total, int32_t charSize, int32_t offset, uint32_t& length)
{
    if (total < 0 || total > maximumCountedBytes)
        return false;
    int64_t size = charSize > 0 ? charSize : 1;
    // 5 bytes in characters of 2 with offset 1 give (5 + 1) / 2 + 1 = 4. With offset -10 the
    // result is -7, written as 0.
    int64_t n = (total + size - 1) / size + offset;
    if (n > static_cast<int64_t>(UINT32_MAX))
        return false;
    length = n < 0 ? 0 : static_cast<uint32_t>(n);
    return true;
}

bool glengthCommandElement::encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts)
{
    if (mode > measurePass)
        return true;
    // 64 bits: the skip counts may be as large as any integer.
    int64_t first = static_cast<int64_t>(context.fieldIndex) + (skipFirst > 0 ? skipFirst : 0) + 1;
    // Field 1 of 6 with both skips 1 counts fields 3 to 4: first is 1 + 1 + 1, last is 6 - 1 - 1.
    int64_t last = static_cast<int64_t>(context.fieldCount) - (skipLast > 0 ? skipLast : 0) - 1;
    // With no field left to count, the element adds nothing in either pass, not even a placeholder
    // or a zero.
    if (last < first)
        return true;
    if (mode == valuePass) {
        parts.add(format.placeholder());
        return true;
    }
    if (!context.fieldParts)
        return true;
    // The count takes the place of the placeholder; without this both would be sent.
    parts.clear();
    int64_t total = 0;
    for (int64_t k = first; k <= last; ++k) {
        total += frameByteCount(context.fieldParts[k]);
        // Checked after each field, so the sum stops growing as soon as it passes the limit.
        if (total > maximumCountedBytes)
            return false;
    }
    uint32_t length = 0;
    if (!measure(total, charSize, offset, length))
        return false;
    parts.add(format.encode(length));
    return true;
}
