#pragma once
// The width of a fixed-width field of a message or a text element: WIDTH n, how the text is
// justified in it and the character that fills the rest.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gfillCharacter.h"

class gfieldWidth {
public:
    static constexpr int32_t noJustification = 0;
    static constexpr int32_t left = 1;
    static constexpr int32_t right = 2;
    static constexpr int32_t fullRight = 3;

    int32_t width = -1; // -1 until WIDTH; the owner makes it 0 at its END
    int32_t justification = noJustification;
    gfillCharacter fill;

    // WIDTH 0, or WIDTH n, LEFT | RIGHT | FULL RIGHT, fill character; setter answers (2 for any
    // other keyword). FULL RIGHT and a width above 0 standing alone are refused (3) unless the
    // owner allows them.
    int setAttribute(int32_t token, const gstr& value, bool allowFullRight, bool allowBare);

    // The text laid out in the width: filled after it with LEFT, before it otherwise; a longer
    // text keeps its first characters with LEFT, its last ones otherwise. Width 0 keeps it whole
    // (null gives the empty text). A replacement other than -1 stands for every byte that is
    // not a printable character.
    gstr fit(const gstr& text, int32_t replacement) const;
};
