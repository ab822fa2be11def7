/*
 * Parses INVERT and MASK for a bit field, with a mask of 0 doubling as the mark that none was
 * given.
 */
#include "definition/gbitField.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

int gbitField::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwINVERT)
        return parseYesNo(value, invert);
    if (token != kwMASK)
        return setter::unknown;
    if (mask != 0)
        return setter::givenTwice;
    const char* next = nullptr;
    uint32_t m = 0;
    uint32_t c = 0;
    int result = parseUnsignedItem(value.c_str(), next, m);
    // A stored 0 would read as MASK not given and let a second MASK through.
    if (result == 0 || m == 0)
        return setter::badValue;
    // After a comma the compare number must end the text; both fields are stored only once this
    // holds.
    if (result == 2 && parseUnsigned(next, c) != 1)
        return setter::badValue;
    mask = m;
    compare = c;
    return setter::accepted;
}
