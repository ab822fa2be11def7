#include "stationobjects/gfieldWidth.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

int gfieldWidth::setAttribute(int32_t token, const gstr& value, bool allowFullRight, bool allowBare)
{
    if (token != kwWIDTH)
        return setter::unknown;
    if (width != -1)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t n = 0;
    int result = parseIntegerItem(value.c_str(), next, n);
    if (result == 0 || n < 0)
        return setter::badValue;
    if (result == 1) {
        if (n > 0 && !allowBare)
            return setter::badValue;
        width = n;
        return setter::accepted;
    }
    if (n == 0)
        return setter::badValue;
    int32_t word = -1;
    if (parseKeywordItem(next, next, word) != 2)
        return setter::badValue;
    int32_t chosen = noJustification;
    if (word == kwLEFT)
        chosen = left;
    else if (word == kwRIGHT)
        chosen = right;
    else if (word == kwFULL_RIGHT && allowFullRight)
        chosen = fullRight;
    else
        return setter::badValue;
    // The fill is read aside so that a refused line leaves the width not given.
    gfillCharacter character;
    if (character.parse(next, next, false) != 1)
        return setter::badValue;
    width = n;
    justification = chosen;
    fill = character;
    return setter::accepted;
}
