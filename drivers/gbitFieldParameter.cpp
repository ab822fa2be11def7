/*
 * Assigns script truth variables to the bits of one message byte and sets them when a message is
 * read. Setup fills slots of the variables array, completeness needs at least one filled slot, and
 * reading walks the same slots, so the array index is the bit number throughout.
 */
#include "drivers/gbitFieldParameter.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "script/gargument.h"
#include "script/sclTask.h"
#include "definition/sclValue.h"

int gbitFieldParameter::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwVARIABLE)
        return grequestParameter::setAttribute(token, value);
    const char* next = nullptr;
    int32_t bit = -1;
    if (parseIntegerItem(value.c_str(), next, bit) != 2 || bit < 0 || bit >= bitCount)
        return setter::badValue;
    gstr& slot = variables[static_cast<size_t>(bit)];
    if (!slot.isNull())
        return setter::givenTwice;
    gstr name;
    if (name.interpretItem(next, next) != 1 || sclNameType(name) != sclValue::booleanKind)
        return setter::badValue;
    slot = std::move(name);
    return setter::accepted;
}

int gbitFieldParameter::isComplete()
{
    for (const gstr& v : variables)
        if (!v.isNull())
            return grequestParameter::isComplete();
    return 0;
}

int gbitFieldParameter::read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number)
{
    if (position >= length)
        return 0;
    const auto byte = static_cast<uint8_t>(bytes[position]);
    // Bit 0 is the least significant: byte 0x05 sets the variables named for bits 0 and 2 to 1 and
    // the other named ones to 0.
    for (int32_t i = 0; i < bitCount; ++i)
        if (!variables[static_cast<size_t>(i)].isNull())
            task.setBooleanVariable(variables[static_cast<size_t>(i)], (byte >> i) & 1);
    ++position;
    ++number;
    return 1;
}
