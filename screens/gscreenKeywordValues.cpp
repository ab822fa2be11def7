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

int parseTextOnce(const gstr& value, gstr& field, bool literal)
{
    if (!field.isNull())
        return setter::givenTwice;
    gstr text;
    if (!text.interpret(value.c_str()))
        return setter::badValue;
    if (text.isNull())
        text = gstr::emptyString;
    if (literal)
        text.replaceCharacter('%', gstr("%%"));
    field = std::move(text);
    return setter::accepted;
}

int parseIntegerOnce(const gstr& value, int32_t& field, int32_t notGiven, int32_t lowest)
{
    if (field != notGiven)
        return setter::givenTwice;
    int32_t read = 0;
    if (parseInteger(value.c_str(), read) != 1 || read < lowest)
        return setter::badValue;
    field = read;
    return setter::accepted;
}
