/*
 * Holds the parts of the drawing interface that need no particular device: region bounds, shared
 * stock objects and helpers built on the virtual calls of a device context. The helpers put back
 * the mode, pen and brush they change.
 */
#include "platform/drawing.h"

#include <algorithm>

grect gregion::bounds() const
{
    if (rects.empty())
        return grect();
    // Starts from a real member, since a zero rectangle would pull the origin in: (10,10,20,20)
    // and (30,5,40,15) give (10,5,40,20).
    grect b = rects.front();
    for (const grect& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

const gpenObject* stockPen(gpenStyle style)
{
    static const gpenObject black{};
    static const gpenObject none{gpenStyle::null, 1, 0, false, {}};
    // Any style other than null gets the solid black pen.
    return style == gpenStyle::null ? &none : &black;
}

const gbrushObject* nullBrush()
{
    static const gbrushObject none{gbrushKind::null, 0, {}};
    return &none;
}

const gfontObject* defaultGuiFont()
{
    static const gfontObject font = [] {
        gfontObject f;
        f.defaultGui = true;
        return f;
    }();
    return &font;
}

void gdeviceContext::fillSolidRect(const grect& r, gcolour colour)
{
    gbrushObject brush;
    brush.colour = colour;
    fillRect(r, brush);
}

void textInCells(gdeviceContext& dc, int32_t x, int32_t y, const char* text, int32_t length, int32_t cellWidth)
{
    // Transparent, so that a character does not paint over the cell background the caller has
    // drawn.
    const gbackgroundMode old = dc.setBackgroundMode(gbackgroundMode::transparent);
    for (int32_t i = 0; i < length; ++i)
        if (text[i] != ' ')
            dc.extTextOut(x + i * cellWidth, y, 0, nullptr, text + i, 1);
    dc.setBackgroundMode(old);
}

void drawFocusFrame(gdeviceContext& dc, const grect& r, gcolour colour)
{
    gpenObject dotted;
    dotted.style = gpenStyle::dot;
    dotted.colour = colour;
    const gpenObject* previousPen = dc.selectPen(&dotted);
    const gbrushObject* previousBrush = dc.selectBrush(nullBrush());
    dc.rectangle(r);
    dc.selectBrush(previousBrush);
    // The dotted pen is a local, so it must be deselected before it goes out of scope.
    dc.selectPen(previousPen);
}
