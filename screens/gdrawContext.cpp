/*
 * Carries out one paint's drawing on a device context. Callers pass inclusive rectangles, which
 * exclusive() widens by one pixel at the right and bottom before the device context sees them.
 * Selecting a pen, brush or font remembers the first object displaced, and restoreObjects(), also
 * run by the destructor, selects those back. Text is drawn in two steps: selectFont stores the
 * alignment as the format, and a later drawText uses it. Buttons and filled backgrounds bypass the
 * saved slots, using a font put back at once and a brush that is never selected.
 */
#include "screens/gdrawContext.h"

#include <cstdlib>

#include "screens/gpenCache.h"

namespace {
// An inclusive 0..9 becomes 0..10, which is ten pixels across for a device context that leaves out
// the right and bottom edge.
grect exclusive(const grect& r)
{
    // Far-off coordinates stay far off instead of wrapping.
    auto next = [](int32_t v) { return v == INT32_MAX ? v : v + 1; };
    return {r.left, r.top, next(r.right), next(r.bottom)};
}
}

// The slots are not cleared, so an explicit call followed by the destructor selects the same
// objects twice. savedOther comes after savedBrush and is also a brush: when both are set,
// savedOther is the one left selected.
void gdrawContext::restoreObjects()
{
    if (savedPen)
        dc.selectPen(savedPen);
    if (savedBrush)
        dc.selectBrush(savedBrush);
    if (savedFont)
        dc.selectFont(savedFont);
    if (savedOther)
        dc.selectBrush(savedOther);
}

// The widening matters at the edges: an area that touches only the rectangle's last column or row
// still counts.
bool gdrawContext::isVisible(const grect& inclusive) const { return !clipRegion || clipRegion->intersects(exclusive(inclusive)); }

void gdrawContext::selectPen(const gpenObject* pen)
{
    const gpenObject* displaced = dc.selectPen(pen);
    // Only the first displaced pen came with the device context; later selections displace pens
    // chosen during this paint, which must not overwrite it.
    if (!savedPen)
        savedPen = displaced;
    dc.setBackgroundMode(gbackgroundMode::transparent);
}

void gdrawContext::selectBrush(const gbrushObject* brush, gcolour foreground, gcolour background)
{
    const gbrushObject* displaced = dc.selectBrush(brush);
    if (!savedBrush)
        savedBrush = displaced;
    dc.setBackgroundColour(background);
    dc.setTextColour(foreground);
}

void gdrawContext::selectFont(const gfontObject* font, gcolour colour, uint32_t alignment)
{
    const gfontObject* displaced = dc.selectFont(font);
    if (!savedFont)
        savedFont = displaced;
    dc.setBackgroundMode(gbackgroundMode::transparent);
    dc.setTextColour(colour);
    format = alignment;
}

void gdrawContext::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
}

void gdrawContext::drawRectangle(const grect& inclusive) { dc.rectangle(exclusive(inclusive)); }

void gdrawContext::drawEllipse(const grect& inclusive) { dc.ellipse(exclusive(inclusive)); }

void gdrawContext::drawText(const char* text, int32_t length, const grect& inclusive)
{
    grect r = exclusive(inclusive);
    dc.drawText(text, length, r, format);
}

// With dtCalcRect the call draws nothing and writes the needed extent into r. As r.left is 0,
// r.right is the width.
int32_t gdrawContext::measureText(const char* text, int32_t length, uint32_t layout)
{
    grect r{0, 0, 100, 100};
    dc.drawText(text, length, r, layout | dtCalcRect);
    return r.right;
}

void gdrawContext::drawBezier(gpoint a, gpoint aControl, gpoint b, gpoint bControl)
{
    // polyBezierTo starts at the current position, so a is set by moveTo and the array holds only
    // the two controls and the end point, in that order.
    dc.moveTo(a.x, a.y);
    gpoint rest[3] = {aControl, bControl, b};
    dc.polyBezierTo(rest, 3);
}

void gdrawContext::fillBackground(const grect& inclusive, bool useScreenColour, uint32_t colourWord)
{
    grect r = exclusive(inclusive);
    // A colour word that was not given falls through to the window colour below.
    if (useScreenColour && colourWordGiven(colourWord)) {
        gbrushObject solid{gbrushKind::solid, colourOfWord(colourWord), {}};
        dc.fillRect(r, solid);
        return;
    }
    dc.fillSystemRect(r, useScreenColour ? gsystemColour::window : gsystemColour::buttonFace);
}

void gdrawContext::drawButton(const grect& inclusive, const char* caption, int32_t length)
{
    grect face = exclusive(inclusive);
    // dfcsAdjustRect shrinks face to the inside of the button's border, so the clip and the
    // caption layout below keep off the border.
    dc.drawFrameControl(face, dfcButton, dfcsButtonPush | dfcsAdjustRect);
    if (!caption || length <= 0)
        return;
    dc.intersectClipRect(face);
    dc.setBackgroundMode(gbackgroundMode::transparent);
    const gfontObject* displaced = dc.selectFont(defaultGuiFont());
    dc.setTextColour(dc.systemColour(gsystemColour::buttonText));
    uint32_t layout = dtNoPrefix | dtExpandTabs | dtWordBreak | dtCenter;
    // Measuring works on a copy because dtCalcRect overwrites its rectangle, while face still has
    // to supply the bounds for centring.
    grect measured = face;
    dc.drawText(caption, length, measured, layout | dtCalcRect);
    // A caption taller than the face starts above it, so that its middle lines show.
    int64_t top = (static_cast<int64_t>(face.top) + face.bottom + measured.top - measured.bottom) / 2;
    // For a face from 10 to 30 and a caption measured from 10 to 23, top is (10 + 30 + 10 - 23) /
    // 2 = 13, so the 13 rows run from 13 to 26.
    face.top = static_cast<int32_t>(top);
    dc.drawText(caption, length, face, layout);
    dc.selectFont(displaced);
    dc.selectClipRegion(nullptr);
}

void gdrawContext::drawBitmap(int32_t x, int32_t y, const gbitmapObject* image, const gbitmapObject* mask, const grect& area)
{
    if (!image)
        return;
    // The area does not go through exclusive(): 0 to 16 copies 16 columns, not 17. std::abs allows
    // for edges given in reverse.
    int32_t width = std::abs(area.right - area.left);
    int32_t height = std::abs(area.bottom - area.top);
    int32_t toX = x + area.left, toY = y + area.top;
    if (!mask) {
        dc.bitBlt(toX, toY, width, height, *image, 0, 0, grasterOp::copy);
        return;
    }
    // The mask clears where the image shows; the image, black where it is transparent, is then
    // combined in. The target sees only the finished picture.
    dc.bitBlt(toX, toY, width, height, *mask, 0, 0, grasterOp::sourceAnd);
    // Where the AND left black, the XOR yields the image's own colour; where the image is black,
    // it leaves the target as it was. The AND therefore has to come first.
    dc.bitBlt(toX, toY, width, height, *image, 0, 0, grasterOp::sourceInvert);
}

// The type first settles a look (fill or not, its colour, the edge), and the shared code at the
// end draws the fill before the edge, which would otherwise be painted over.
void gdrawContext::drawFrame(const grect& inclusive, int32_t type)
{
    struct frameLook {
        bool fill;
        gsystemColour fillColour;
        uint32_t edge; // 0: none
    };
    grect r = exclusive(inclusive);
    frameLook look{};
    switch (type) {
    case hline: {
        // The line is a band two rows high in the middle of the rectangle. Top 10 and bottom 13
        // give mid 12, so rows 11 and 12 are drawn. The sum is taken in 64 bits so that it cannot
        // overflow.
        int32_t mid = static_cast<int32_t>((static_cast<int64_t>(inclusive.top) + inclusive.bottom + 1) / 2);
        r.top = mid - 1;
        r.bottom = mid + 1;
        look = {false, gsystemColour::buttonFace, bdrSunkenOuter};
        break;
    }
    case vline: {
        int32_t mid = static_cast<int32_t>((static_cast<int64_t>(inclusive.left) + inclusive.right + 1) / 2);
        r.left = mid - 1;
        r.right = mid + 1;
        look = {false, gsystemColour::buttonFace, bdrSunkenOuter};
        break;
    }
    case etchedRectangle: look = {false, gsystemColour::buttonFace, edgeEtched}; break;
    case raised: look = {true, gsystemColour::buttonFace, bdrRaisedInner}; break;
    case sunken: look = {true, gsystemColour::buttonFace, bdrSunkenOuter}; break;
    case sunken2: look = {true, gsystemColour::buttonFace, edgeSunken}; break;
    case sunken3: look = {true, gsystemColour::window, edgeSunken}; break;
    case windowFrame: look = {true, gsystemColour::window, 0}; break;
    case dialogFrame: look = {true, gsystemColour::buttonFace, 0}; break;
    default: return;
    }
    if (look.fill) {
        gcolour previous = dc.setBackgroundColour(dc.systemColour(look.fillColour));
        // With etoOpaque and a length of 0 no text appears; the call just fills r with the
        // background colour, so no brush has to be selected.
        dc.extTextOut(r.left, r.top, etoOpaque, &r, "", 0);
        dc.setBackgroundColour(previous);
    }
    if (look.edge)
        dc.drawEdge(r, look.edge, bfRect);
}
