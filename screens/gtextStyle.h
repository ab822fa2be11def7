#pragma once
// How a text is drawn: a font of the shared font cache, a colour and the text format word,
// whose two lowest bits are the horizontal alignment (0 left, 1 centred, 2 right).
#include <cstdint>

#include "platform/drawing.h"

class gdrawContext;
class gfontFamily;

class gtextStyle {
public:
    const gfontObject* font = nullptr;  // not owned; null until set
    gcolour textColour = paletteRelative;
    uint32_t format = 0;

    // The family's font at that height (style bit 0 bold, bit 1 italic), the alignment, and the
    // colour from a colour word (red, green and blue in bytes 1 to 3; byte 0 is not used).
    void set(const gfontFamily& family, int32_t style, int32_t size, int32_t alignment, uint32_t colourWord);
    // Alignment 1 centres, 2 aligns right, anything else aligns left; the format's other bits stay.
    void setAlignment(int32_t alignment);
    // Font, colour and format into the context for the texts that follow.
    void select(gdrawContext& context) const;
};
