/*
 * Recognises one of several numbered texts at the read position of a serial-bus reply:
 * setAttribute fills the map, and read stores the matching number and moves the position on.
 */
#include "drivers/gstringsParameter.h"

#include <cstring>
#include <utility>

#include "definition/gkeywordTokens.h"
#include "script/gargument.h"
#include "script/sclTask.h"
#include "definition/sclValue.h"

int gstringsParameter::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwVARIABLE: return parseVariableOnce(value, variable, sclValue::numberKind);
    case kwSTRING: {
        const char* next = nullptr;
        uint32_t key = 0;
        // A result of 2 means that another item follows; a number without its text is refused
        // here.
        if (parseUnsignedItem(value.c_str(), next, key) != 2)
            return setter::badValue;
        if (texts.count(key))
            return setter::givenTwice;
        gstr text;
        if (text.interpretItem(next, next) != 1 || text.length == 0 || !text.isPrintable())
            return setter::badValue;
        texts.emplace(key, std::move(text));
        return setter::accepted;
    }
    default: return grequestParameter::setAttribute(token, value);
    }
}

int gstringsParameter::isComplete() { return !variable.isNull() && !texts.empty() && grequestParameter::isComplete() ? 1 : 0; }

int gstringsParameter::read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number)
{
    // Checked before the unsigned subtraction below, which would otherwise wrap round to a huge
    // length.
    if (position > length)
        return 0;
    const uint32_t left = length - position;
    // The first fit wins, not the longest: with 1 = "AB" and 2 = "ABC", the bytes ABC give 1 and
    // leave C unread.
    for (const auto& [key, text] : texts) {
        const auto size = static_cast<uint32_t>(text.length);
        if (size <= left && std::memcmp(bytes + position, text.c_str(), size) == 0) {
            task.setNumericalVariable(variable, static_cast<double>(key));
            position += size;
            ++number;
            return 1;
        }
    }
    return 0;
}
