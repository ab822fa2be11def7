/*
 * Parses MASK and ROTATE_LEFT and applies them to numbers. The rotation stays -1 until given,
 * which is how a repeat is noticed, and setDefaults then turns it into 0.
 */
#include "definition/gmaskRotation.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

int gmaskRotation::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwMASK: {
        if (maskGiven)
            return setter::givenTwice;
        uint32_t newMask = 0;
        uint32_t newXor = 0;
        const char* next = nullptr;
        int result = parseUnsignedItem(value.c_str(), next, newMask);
        // The XOR number must end the text: a result of 1 stays 1, while 0 or a further comma
        // becomes 0 and is refused.
        if (result == 2)
            result = parseUnsignedItem(next, next, newXor) == 1 ? 1 : 0;
        // A mask of no bit would hold the value at 0 whatever the device says.
        if (result != 1 || newMask == 0)
            return setter::badValue;
        mask = newMask;
        xorValue = newXor;
        maskGiven = 1;
        return setter::accepted;
    }
    case kwROTATE_LEFT: {
        if (rotateLeft >= 0)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n < -31 || n > 31)
            return setter::badValue;
        // The low five bits wrap negative rotations: -1 becomes 31 and -31 becomes 1.
        rotateLeft = n & 31;
        return setter::accepted;
    }
    default: return setter::unknown;
    }
}

void gmaskRotation::setDefaults()
{
    if (rotateLeft < 0)
        rotateLeft = 0;
}

uint32_t gmaskRotation::apply(uint32_t number, uint32_t extraRotation) const
{
    uint32_t n = (static_cast<uint32_t>(rotateLeft < 0 ? 0 : rotateLeft) + extraRotation) & 31;
    // A rotation of 0 is kept apart because shifting 32 bits by 32 is undefined. With n = 4,
    // 0x80000001 becomes 0x00000018.
    uint32_t rotated = n ? (number << n) | (number >> (32 - n)) : number;
    return (rotated ^ xorValue) & mask;
}
