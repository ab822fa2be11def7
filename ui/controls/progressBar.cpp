/*
 * Draws a progress indicator that is either a shaded bar or a number with a caption, and converts
 * colours to get the bar's shades. The field fill carries the state between the setters and
 * OnPaint: -1 selects the text, another value is the bar's length in pixels. recomputeFill derives
 * it from position, rangeValue and innerWidth, so in bar mode a change of these calls for a new
 * fill. setPos and setRange skip the redraw while that length stays the same.
 */
#include "ui/controls/progressBar.h"

#include <algorithm>
#include <cmath>

#include "ui/qt/painter.h"

const char CProgressBar::className[] = "MORVIK_Progress";

// Hue runs round a circle with red at 0, green at 10000 and blue at 20000; pure red gives hue 0,
// lightness 15000 and saturation 30000. Adding half the divisor rounds each quotient to the
// nearest value.
void rgbToHls(gcolour colour, int32_t& hue, int32_t& lightness, int32_t& saturation)
{
    int32_t r = static_cast<int32_t>(colourRed(colour));
    int32_t g = static_cast<int32_t>(colourGreen(colour));
    int32_t b = static_cast<int32_t>(colourBlue(colour));
    int32_t max = std::max({r, g, b});
    int32_t min = std::min({r, g, b});
    lightness = ((max + min) * 30000 + 255) / 510;
    // Equal channels would make d 0, and delta divides by it. A grey gets saturation 0, and
    // hlsToRgb then ignores the hue.
    if (max == min) {
        saturation = 0;
        hue = 20000;
        return;
    }
    int32_t d = max - min;
    if (lightness <= 15000)
        saturation = (d * 30000 + (max + min) / 2) / (max + min);
    else
        saturation = (d * 30000 + (510 - max - min) / 2) / (510 - max - min);
    auto delta = [&](int32_t c) { return ((max - c) * 5000 + d / 2) / d; };
    if (r == max)
        hue = delta(b) - delta(g);
    else if (g == max)
        hue = 10000 + delta(r) - delta(b);
    else
        hue = 20000 + delta(g) - delta(r);
    // With red largest and more blue than green the difference is negative: 255, 0, 128 gives 2490
    // - 5000 = -2510, which wraps to 27490.
    if (hue < 0)
        hue += 30000;
    if (hue > 30000)
        hue -= 30000;
}

namespace {
// Reads one channel off the hue circle: a rise from m1 to m2 up to 5000, m2 up to 15000, a fall
// back to m1 at 20000, then m1. One wrap is enough because hlsToRgb passes a hue at most 10000
// outside 0..30000.
int32_t hueValue(int32_t m1, int32_t m2, int32_t h)
{
    if (h < 0)
        h += 30000;
    else if (h > 30000)
        h -= 30000;
    if (h < 5000)
        return m1 + ((m2 - m1) * h + 2500) / 5000;
    if (h < 15000)
        return m2;
    if (h < 20000)
        return m1 + ((m2 - m1) * (20000 - h) + 2500) / 5000;
    return m1;
}

unsigned component(int32_t v) { return static_cast<unsigned>(std::clamp((v * 255 + 15000) / 30000, 0, 255)); }
}

// m2 and m1 are the largest and smallest channel, with the lightness midway between them; red and
// blue read the curve a third of the circle to either side of green. Hue 0, lightness 15000,
// saturation 30000 gives m2 30000 and m1 0, hence 255, 0, 0. With arguments within 0..30000 the
// products stay near 900 million, inside 32 bits.
gcolour hlsToRgb(int32_t hue, int32_t lightness, int32_t saturation)
{
    if (saturation == 0) {
        unsigned grey = static_cast<unsigned>(lightness * 255 / 30000);
        return rgbColour(grey, grey, grey);
    }
    int32_t m2 = lightness <= 15000 ? (lightness * (saturation + 30000) + 15000) / 30000
                                    : lightness + saturation - (lightness * saturation + 15000) / 30000;
    int32_t m1 = 2 * lightness - m2;
    return rgbColour(component(hueValue(m1, m2, hue + 10000)), component(hueValue(m1, m2, hue)),
                     component(hueValue(m1, m2, hue - 10000)));
}

// Only the lightness moves; hue and saturation stay those of the highlight. The clamp keeps very
// light or dark highlights on the scale: 28000 + 4500 becomes 30000.
std::array<gcolour, 8> progressShades(gcolour highlight)
{
    static const int32_t offsets[8] = {4500, 9500, 3000, 2000, 0, -2000, -3000, -4500};
    int32_t h, l, s;
    rgbToHls(highlight, h, l, s);
    std::array<gcolour, 8> out{};
    for (int i = 0; i < 8; ++i)
        out[i] = hlsToRgb(h, std::clamp(l + offsets[i], 0, 30000), s) | paletteRelative;
    return out;
}

CProgressBar::CProgressBar()
{
    if (!findWindowClass(className)) {
        gwindowClassInfo info;
        info.name = className;
        info.style = csHRedraw | csVRedraw | csParentDc;
        registerWindowClass(info);
    }
    gimageContext measure(1, 1);
    measure.dc().selectFont(defaultGuiFont());
    wordHeight = measure.dc().textExtent("Bogus", 5).cy;
}

CProgressBar::~CProgressBar() = default;

// The 2 stands for the border of one pixel on each side, which OnPaint takes off with inflate.
// Callers follow with recomputeFill, since the fill is scaled by this width.
void CProgressBar::measureInnerWidth()
{
    // A window narrower than its border has no room inside, not a negative one: a negative
    // width would turn a full bar into text mode.
    innerWidth = std::max(0, clientRect().width() - 2);
}

void CProgressBar::PreSubclassWindow()
{
    measureInnerWidth();
    recomputeFill();
}

int CProgressBar::OnCreate()
{
    measureInnerWidth();
    recomputeFill();
    return 0;
}

void CProgressBar::OnSize(uint32_t, int32_t, int32_t)
{
    measureInnerWidth();
    recomputeFill();
}

// Working in double avoids a 32-bit product that could overflow. The result is truncated: 99 of
// 100 on 198 pixels gives 196.
bool CProgressBar::recomputeFill()
{
    int32_t old = fill;
    if (rangeValue == 0)
        fill = -1;
    else
        fill = static_cast<int32_t>(static_cast<double>(position) / rangeValue * innerWidth);
    return fill != old;
}

void CProgressBar::setRange(uint32_t range)
{
    rangeValue = range;
    if (recomputeFill())
        redrawNow();
}

// In bar mode a step too small to move the bar by a pixel costs no redraw: with a range of 1000 on
// 100 pixels, 500 and 509 both give 50. In text mode the number itself shows, so each new position
// redraws.
void CProgressBar::setPos(uint32_t newPosition)
{
    if (rangeValue != 0) {
        position = std::min(newPosition, rangeValue);
        if (recomputeFill())
            redrawNow();
        return;
    }
    if (newPosition == position)
        return;
    position = newPosition;
    redrawNow();
}

void CProgressBar::setPosAndRange(uint32_t newPosition, uint32_t range)
{
    // The range goes first so that setPos clamps to the new one. Leaving text mode changes fill
    // from -1, which makes setPos redraw.
    rangeValue = range;
    if (range != 0) {
        setPos(newPosition);
        return;
    }
    // An unchanged number still needs drawing when a bar was shown until now, hence the test of
    // fill.
    if (newPosition == position && fill == -1)
        return;
    position = newPosition;
    fill = -1;
    redrawNow();
}

void CProgressBar::setText(const gstr& text)
{
    caption = text;
    if (rangeValue == 0)
        redrawNow();
}

void CProgressBar::setText(int stringId)
{
    gstr text;
    text.loadString(stringId);
    setText(text);
}

void CProgressBar::OnPaint(gdeviceContext& dc, const grect&)
{
    grect client = clientRect();
    dc.drawEdge(client, bdrSunkenOuter, bfRect);
    grect inner = client;
    inner.inflate(-1, -1);

    if (fill < 0) {
        gstr text;
        text.appendUnsigned(position);
        text.appendCharacter(' ');
        text.append(caption);
        gcolour oldText = dc.setTextColour(dc.systemColour(gsystemColour::windowText));
        gcolour oldBack = dc.setBackgroundColour(dc.systemColour(gsystemColour::buttonFace));
        const gfontObject* oldFont = dc.selectFont(defaultGuiFont());
        // The opaque option paints the whole inner rectangle, so nothing is erased beforehand.
        // With a client 20 high and text 13 high the top is (1 + 19 - 13 + 1) / 2 = 4.
        dc.extTextOut(inner.left + 2, (inner.top + inner.bottom - wordHeight + 1) / 2, etoOpaque | etoClipped, &inner,
                      text.c_str(), text.length);
        dc.setTextColour(oldText);
        dc.setBackgroundColour(oldBack);
        dc.selectFont(oldFont);
        return;
    }

    if (fill > 0) {
        grect bar{inner.left, inner.top, inner.left + fill, inner.bottom};
        gbrushObject frame;
        frame.colour = dc.systemColour(gsystemColour::windowFrame);
        dc.frameRect(bar, frame);
        // Two pixels of the length are the frame's sides, so a shorter bar is frame alone.
        if (fill >= 3) {
            bar.inflate(-1, -1);
            int32_t w = fill - 2;
            gcolour highlight = dc.systemColour(gsystemColour::highlight);
            // lastHighlight starts at -1, outside the values of a colour, so the first bar with an
            // interior computes the shades.
            if (static_cast<int64_t>(highlight) != lastHighlight) {
                shades = progressShades(highlight);
                lastHighlight = highlight;
            }
            // The rows stay inside the bar: on a bar too low for all of them they would
            // paint over its frame and the border.
            dc.intersectClipRect(bar);
            dc.fillSolidRect({bar.left, bar.top, bar.left + 1, bar.bottom}, shades[0]);
            if (w >= 2)
                dc.fillSolidRect({bar.right - 1, bar.top, bar.right, bar.bottom}, shades[7]);
            // The first and last interior columns already have their edge shades; a fill of 50
            // gives w 48 and leaves rows 46 wide.
            if (w >= 3) {
                w -= 2;
                int32_t left = bar.left + 1;
                int32_t top = bar.top, bottom = bar.bottom;
                auto row = [&](int32_t y, int32_t height, int shade) {
                    dc.fillSolidRect({left, y, left + w, y + height}, shades[shade]);
                };
                row(top, 1, 0);
                row(top + 1, 1, 1);
                row(top + 2, 1, 2);
                row(top + 3, 1, 3);
                row(top + 3, bottom - top - 6, 4);
                row(bottom - 3, 1, 5);
                row(bottom - 2, 1, 6);
                row(bottom - 1, 1, 7);
            }
            // Without this the clip to the bar would also cut off the background painted to its
            // right.
            dc.selectClipRegion(nullptr);
        }
    }
    if (fill < innerWidth)
        dc.fillSystemRect({inner.left + fill, inner.top, inner.right, inner.bottom}, gsystemColour::buttonFace);
}
