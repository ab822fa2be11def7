/*
 * Reads values that may be given only once: each function parses into a local variable and writes
 * the field only when the whole value is accepted.
 */
#include "screens/gscreenKeywordValues.h"

int parseBoundsOnce(const gstr& value, grectangle& field, bool normalised)
{
    if (!field.isNull())
        return setter::givenTwice;
    grectangle r;
    const char* next = nullptr;
    if (r.parse(value.c_str(), next) != 1)
        return setter::badValue;
    field = normalised ? r.normalised() : r;
    return setter::accepted;
}

int parseKeywordChoiceOnce(const gstr& value, const gkeywordChoice* choices, size_t count, int32_t notGiven, int32_t& field)
{
    // The field itself records whether it was given, so a choice whose value equals notGiven would
    // leave it open to a second keyword.
    if (field != notGiven)
        return setter::givenTwice;
    int32_t token = -1;
    if (parseKeyword(value.c_str(), token) != 1)
        return setter::badValue;
    for (size_t i = 0; i < count; ++i)
        if (choices[i].token == token) {
            field = choices[i].value;
            return setter::accepted;
        }
    return setter::badValue;
}
