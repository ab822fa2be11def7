/*
 * Looks for one of two configured texts at a position in a message and sets a truth variable by
 * which one is there. Setup stores both texts and the variable's name, each once; matching
 * compares raw bytes with the stored texts and consumes input only when one fits.
 */
#include "drivers/gbooleanText.h"

#include <cstring>
#include <utility>

#include "definition/gkeywordTokens.h"
#include "platform/charclass.h"
#include "script/gargument.h"
#include "script/sclTask.h"

namespace {

int parsePrintableText(const gstr& value, gstr& field)
{
    if (!field.isNull())
        return setter::givenTwice;
    gstr text;
    if (!parseOneItem(value, text) || text.length == 0)
        return setter::badValue;
    for (int32_t i = 0; i < text.length; ++i)
        if (!asciiIsPrint(text.at(i)))
            return setter::badValue;
    // Filled only after each check has passed, so a rejected value leaves the field null.
    field = std::move(text);
    return setter::accepted;
}

bool beginsWith(const char* at, uint32_t left, const gstr& text)
{
    // The length test comes first, so memcmp stays within the bytes left.
    return static_cast<uint32_t>(text.length) <= left && std::memcmp(at, text.data, static_cast<size_t>(text.length)) == 0;
}

}

int gbooleanText::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwTRUE: return parsePrintableText(value, trueText);
    case kwFALSE: return parsePrintableText(value, falseText);
    case kwVARIABLE: return parseVariableOnce(value, variable, sclValue::booleanKind);
    default: return gparseObject::setAttribute(token, value);
    }
}

int gbooleanText::isComplete()
{
    return !trueText.isNull() && !falseText.isNull() && !variable.isNull() && gparseObject::isComplete() ? 1 : 0;
}

int gbooleanText::match(sclTask& task, const char* text, uint32_t length, uint32_t& position, int32_t& count) const
{
    // Tested before the unsigned subtraction, which would otherwise wrap to a huge count. A
    // position equal to length passes and leaves 0 bytes.
    if (position > length)
        return 0;
    const char* at = text + position;
    uint32_t left = length - position;
    const gstr* found = nullptr;
    int32_t value = 0;
    // The order matters when one text begins the other: with TRUE as ON and FALSE as ONLY, the
    // message ONLY matches TRUE and the position moves by 2.
    if (beginsWith(at, left, trueText)) {
        found = &trueText;
        value = 1;
    } else if (beginsWith(at, left, falseText)) {
        found = &falseText;
    } else {
        return 0;
    }
    task.setBooleanVariable(variable, value);
    position += static_cast<uint32_t>(found->length);
    ++count;
    return 1;
}
