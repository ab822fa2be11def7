/*
 * Packs the states of up to six registers into one byte of an answer. The setters fill a table of
 * registers by bit number and the three bit sets; setDefaults then prepares the substitutes for
 * the final inversion, and byteNow reads the registers afresh on each call.
 */
#include "registers/gbitFieldDataItem.h"

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"

namespace {
constexpr int32_t largestBits = 63;
constexpr uint8_t bit5 = 0x20;
constexpr uint8_t bit6 = 0x40;

bool isBits(int32_t n) { return n >= 0 && n <= largestBits; }
}

int gbitFieldDataItem::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwREGISTER: return setRegister(value);
    case kwMASK: {
        if (mask != notGiven)
            return setter::givenTwice;
        int32_t n = -1;
        if (parseInteger(value.c_str(), n) != 1 || !isBits(n))
            return setter::badValue;
        mask = static_cast<uint8_t>(n);
        return setter::accepted;
    }
    case kwSUBSTITUTE_BITS: return setSubstitutes(value);
    default: return gdataItem::setAttribute(token, value);
    }
}

int gbitFieldDataItem::setRegister(const gstr& value)
{
    const char* next = nullptr;
    int32_t bit = -1;
    // The result 2 means that more text follows the bit number, which the name needs; the range
    // check comes before the number is used as an index.
    if (parseIntegerItem(value.c_str(), next, bit) != 2 || bit < 0 || bit >= bitCount)
        return setter::badValue;
    if (registers[static_cast<size_t>(bit)])
        return setter::givenTwice;
    gstr name;
    if (name.interpretItem(next, next) != 1 || name.length == 0)
        return setter::badValue;
    registers[static_cast<size_t>(bit)] = gregisterTable.crossReferenceElement(name, undefinedReferenceCount);
    return registers[static_cast<size_t>(bit)] ? setter::accepted : setter::badValue;
}

int gbitFieldDataItem::setSubstitutes(const gstr& value)
{
    if (errorBits != notGiven)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t onError = -1;
    int32_t onMasked = -1;
    if (parseIntegerItem(value.c_str(), next, onError) != 2 || !isBits(onError) || parseInteger(next, onMasked) != 1 ||
        !isBits(onMasked))
        return setter::badValue;
    // Both substitutes are stored together, so errorBits alone tells whether they were given.
    errorBits = static_cast<uint8_t>(onError);
    maskedBits = static_cast<uint8_t>(onMasked);
    return setter::accepted;
}

void gbitFieldDataItem::setDefaults()
{
    gdataItem::setDefaults();
    if (errorBits == notGiven) {
        errorBits = 0;
        maskedBits = 0;
    }
    if (mask == notGiven)
        mask = 0;
    // byteNow applies the mask to every bit, so the substitutes are inverted here to cancel that:
    // error bits 3 with mask 5 are stored as 6, and 6 XOR 5 gives 3 again. A second run would undo
    // this.
    errorBits ^= mask;
    maskedBits ^= mask;
}

uint8_t gbitFieldDataItem::byteNow() const
{
    // An item read without its END has nothing to substitute and nothing to invert.
    const uint8_t onError = errorBits == notGiven ? 0 : errorBits;
    const uint8_t onMasked = maskedBits == notGiven ? 0 : maskedBits;
    const uint8_t inverted = mask == notGiven ? 0 : mask;
    uint8_t bits = 0;
    for (int32_t i = 0; i < bitCount; ++i) {
        const gregister* reg = registers[static_cast<size_t>(i)];
        // A bit without a register stays 0 here but is still inverted by the mask.
        if (!reg)
            continue;
        const auto b = static_cast<uint8_t>(1u << i);
        // The order matters: a masked register gives its masked substitute even when it is also in
        // error, and the state counts only when neither holds.
        if (reg->isMasked())
            bits |= onMasked & b;
        else if (reg->error)
            bits |= onError & b;
        else if (reg->state || reg->latch == 2)
            bits |= b;
    }
    bits ^= inverted;
    // All bits clear gives 0x40; 0x21 has bit 5 set and stays as it is.
    if (!(bits & bit5))
        bits |= bit6;
    return bits;
}

void gbitFieldDataItem::appendTo(gqlbusRequest&, gstr& answer)
{
    const char byte = static_cast<char>(byteNow());
    answer.append(&byte, 1);
}
