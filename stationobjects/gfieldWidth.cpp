/*
 * Reads a field's width, justification and fill from one definition line, and lays texts out to
 * that width. The members change only once a whole line has been accepted, and the width doubles
 * as the mark that the line was given. Laying out pads or cuts the text first and replaces
 * unprintable bytes last.
 */
#include "stationobjects/gfieldWidth.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "platform/charclass.h"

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
        // WIDTH 0 needs no permission to stand alone, since there is nothing to justify or fill.
        if (n > 0 && !allowBare)
            return setter::badValue;
        width = n;
        return setter::accepted;
    }
    // A comma followed the number, and width 0 takes no justification.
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

gstr gfieldWidth::fit(const gstr& text, int32_t replacement) const
{
    int32_t w = width > 0 ? width : 0;
    gstr out;
    if (w == 0) {
        out = text;
        if (out.isNull())
            out.setLength(0);
    } else {
        out.setLength(w);
        // Every justification but LEFT, FULL RIGHT and none included, is laid out as right here.
        bool leftAligned = justification == left;
        char filler = static_cast<char>(fill.character);
        if (text.length < w) {
            // "AB" in width 5 has pad 3: LEFT puts the fill at 2 to 4, otherwise the text starts
            // at 3 after it.
            int32_t pad = w - text.length;
            int32_t at = leftAligned ? 0 : pad;
            for (int32_t i = 0; i < text.length; ++i)
                out.data[at + i] = text.data[i];
            for (int32_t i = 0; i < pad; ++i)
                out.data[leftAligned ? text.length + i : i] = filler;
        } else {
            // "ABCDE" in width 3 starts at 0 with LEFT and gives "ABC", otherwise at 2 and gives
            // "CDE".
            int32_t from = leftAligned ? 0 : text.length - w;
            for (int32_t i = 0; i < w; ++i)
                out.data[i] = text.data[from + i];
        }
    }
    // This runs over the finished field, so an unprintable fill character is replaced too.
    if (replacement >= 0)
        for (int32_t i = out.length - 1; i >= 0; --i)
            if (!asciiIsPrint(out.at(i)))
                out.data[i] = static_cast<char>(replacement);
    return out;
}
