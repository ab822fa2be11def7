#pragma once
// How a text is drawn: a font of the shared font cache, a colour and the text format word,
// whose two lowest bits are the horizontal alignment.
#include <cstdint>

#include "platform/drawing.h"

class gdrawContext;
// The horizontal alignment of a text; the numbers are the alignment byte of a font's link form.
enum class gtextAlignment : int32_t {
    left = 0,
    centre = 1,
    right = 2,
};

class gfontFamily;

class gtextStyle {
public:
    const gfontObject* font = nullptr; // not owned; null until set
    gcolour textColour = paletteRelative;
    uint32_t format = 0;

    // The family's font at that height (style bit 0 bold, bit 1 italic), the alignment, and the
    // colour from a colour word (red, green and blue in bytes 1 to 3; byte 0 is not used).
    void set(const gfontFamily& family, int32_t style, int32_t size, gtextAlignment alignment, uint32_t colourWord);
    // A value that is none of the three aligns left; the format's other bits stay.
    void setAlignment(gtextAlignment alignment);
    // Font, colour and format into the context for the texts that follow.
    void select(gdrawContext& context) const;
};
