/*
 * Bundles font, colour and format word so that select can hand them to a drawing context in one
 * call, before the texts are drawn. The font is borrowed from the shared cache, and a style never
 * set falls back to the default GUI font.
 */
#include "screens/gtextStyle.h"

#include <algorithm>

#include "definition/gstationBounds.h"
#include "screens/gdrawContext.h"
#include "screens/gfontCache.h"
#include "screens/gfontFamilies.h"
#include "screens/gpenCache.h"

void gtextStyle::set(const gfontFamily& family, int32_t style, int32_t size, gtextAlignment alignment, uint32_t colourWord)
{
    const uint32_t weight = (style & 1) ? 700 : 400;
    const uint32_t italic = (style & 2) ? 1 : 0;
    // A size from a linked computer is drawn within the station reader's bound too.
    const int32_t drawn = std::clamp(size, 0, stationBounds::largestFontSize);
    font = gfontCache::getFont(static_cast<uint32_t>(drawn), weight, italic, &family, family.face);
    setAlignment(alignment);
    textColour = colourOfWord(colourWord);
}

void gtextStyle::setAlignment(gtextAlignment alignment)
{
    // Both alignment bits are cleared first because the new one is ORed in: going from centre to
    // right would otherwise leave both set. Left is simply neither bit.
    format &= ~uint32_t{3};
    if (alignment == gtextAlignment::centre)
        format |= dtCenter;
    else if (alignment == gtextAlignment::right)
        format |= dtRight;
}

void gtextStyle::select(gdrawContext& context) const { context.selectFont(font ? font : defaultGuiFont(), textColour, format); }
