/*
 * Reads a kind word and then a value of that kind, passing on the value item's own result so that
 * the caller can tell whether more follows.
 */
#include "stationobjects/gerrorCodeValue.h"

#include "definition/gkeywordTokens.h"

int gerrorCodeValue::parse(const char* source, const char*& next)
{
    int32_t word = -1;
    const char* p = nullptr;
    if (parseKeywordItem(source, p, word) != 2)
        return 0;
    if (word == kwNUMERICAL_VALUE) {
        form = fieldForm::number;
        return parseUnsignedItem(p, next, number);
    }
    if (word == kwSTRING_VALUE) {
        form = fieldForm::text;
        return textValue.interpretItem(p, next);
    }
    return 0;
}
