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
