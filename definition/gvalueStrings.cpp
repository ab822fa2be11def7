/*
 * Stores the value texts and the default text line by line and looks them up, falling back to the
 * default.
 */
#include "definition/gvalueStrings.h"

#include <utility>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

int gvalueStrings::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwDEFAULT_STRING) {
        // Null, not empty, is the mark of a default that has not been given yet.
        if (!defaultText.isNull())
            return setter::givenTwice;
        gstr text;
        if (!parseOneItem(value, text))
            return setter::badValue;
        defaultText = std::move(text);
        return setter::accepted;
    }
    if (token != kwVALUE_STRING)
        return setter::unknown;
    const char* next = nullptr;
    uint32_t number = 0;
    // A number already held is refused here, which is why addString cannot return null below.
    if (int result = parseEntryNumber(value, valueTexts, number, next))
        return result;
    // The text is read before the entry is made, so a refused line leaves nothing behind.
    gstr text;
    // Only 1 is accepted: a comma after the text refuses the line.
    if (text.interpretItem(next, next) != 1)
        return setter::badValue;
    *addString(number) = std::move(text);
    return setter::accepted;
}

void gvalueStrings::setDefaults()
{
    if (defaultText.isNull())
        defaultText.setLength(0);
}

void gvalueStrings::getString(gstr& out, uint32_t value) const
{
    const gstr* text = valueTexts.find(value);
    out = text ? *text : defaultText;
}
