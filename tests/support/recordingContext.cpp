/*
 * Turns drawing and state-setting calls into text lines in calls, then passes them on to target
 * when there is one. Each line is written before the call is forwarded, so it shows the arguments
 * as the caller gave them even where the target changes a rectangle. Calls that replace a value
 * keep the new one in this object and return the one held here before, whatever the target
 * answers. Queries such as textExtent and clipBox leave no line, and without a target they answer
 * from fixed rules.
 */
#include "support/recordingContext.h"

#include <algorithm>
#include <cstdio>

std::string describe(const grect& r)
{
    // Four 32-bit numbers need at most 11 characters each, so with three commas and the closing
    // zero 48 bytes are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    return text;
}

namespace {
std::string hex(uint32_t v)
{
    char text[16];
    // Pads to six digits, so 0xFF gives 0000FF; a value above 0xFFFFFF takes more digits instead
    // of being cut.
    std::snprintf(text, sizeof text, "%06X", v);
    return text;
}

std::string points(const gpoint* p, int32_t count)
{
    std::string out;
    // The points (1,2) and (3,4) give "1,2 3,4"; a count of zero gives an empty string.
    for (int32_t i = 0; i < count; ++i)
        out += (i ? " " : "") + std::to_string(p[i].x) + "," + std::to_string(p[i].y);
    return out;
}
}

const gpenObject* recordingContext::selectPen(const gpenObject* p)
{
    // The line does not tell which pen was selected; a test reads that from the public pen field.
    record("selectPen");
    const gpenObject* old = pen;
    pen = p;
    if (target)
        target->selectPen(p);
    return old;
}

const gbrushObject* recordingContext::selectBrush(const gbrushObject* b)
{
    record("selectBrush");
    const gbrushObject* old = brush;
    brush = b;
    if (target)
        target->selectBrush(b);
    return old;
}

const gfontObject* recordingContext::selectFont(const gfontObject* f)
{
    record("selectFont");
    const gfontObject* old = font;
    font = f;
    if (target)
        target->selectFont(f);
    return old;
}

gcolour recordingContext::setTextColour(gcolour colour)
{
    record("setTextColour " + hex(colour));
    gcolour old = text;
    text = colour;
    if (target)
        target->setTextColour(colour);
    return old;
}

gcolour recordingContext::setBackgroundColour(gcolour colour)
{
    record("setBackgroundColour " + hex(colour));
    gcolour old = background;
    background = colour;
    if (target)
        target->setBackgroundColour(colour);
    return old;
}

gbackgroundMode recordingContext::setBackgroundMode(gbackgroundMode m)
{
    record(m == gbackgroundMode::transparent ? "setBackgroundMode transparent" : "setBackgroundMode opaque");
    gbackgroundMode old = mode;
    mode = m;
    if (target)
        target->setBackgroundMode(m);
    return old;
}

// Scheme colours are asked, not drawn: the real context's answer when there is one.
gcolour recordingContext::systemColour(gsystemColour which)
{
    // Without a target the enumerator's number becomes the first colour component, so that scheme
    // colours can be told apart in recorded lines.
    return target ? target->systemColour(which) : rgbColour(static_cast<unsigned>(which), 0, 0);
}

void recordingContext::moveTo(int32_t x, int32_t y)
{
    record("moveTo " + std::to_string(x) + "," + std::to_string(y));
    if (target)
        target->moveTo(x, y);
}

void recordingContext::lineTo(int32_t x, int32_t y)
{
    record("lineTo " + std::to_string(x) + "," + std::to_string(y));
    if (target)
        target->lineTo(x, y);
}

void recordingContext::polyline(const gpoint* p, int32_t count)
{
    record("polyline " + points(p, count));
    if (target)
        target->polyline(p, count);
}

void recordingContext::polyBezierTo(const gpoint* p, int32_t count)
{
    record("polyBezierTo " + points(p, count));
    if (target)
        target->polyBezierTo(p, count);
}

void recordingContext::rectangle(const grect& r)
{
    record("rectangle " + describe(r));
    if (target)
        target->rectangle(r);
}

void recordingContext::ellipse(const grect& r)
{
    record("ellipse " + describe(r));
    if (target)
        target->ellipse(r);
}

void recordingContext::polygon(const gpoint* p, int32_t count)
{
    record("polygon " + points(p, count));
    if (target)
        target->polygon(p, count);
}

void recordingContext::fillRect(const grect& r, const gbrushObject& b)
{
    // Only the brush's colour reaches the line, so brushes of the same colour record alike.
    record("fillRect " + describe(r) + " " + hex(b.colour));
    if (target)
        target->fillRect(r, b);
}

void recordingContext::frameRect(const grect& r, const gbrushObject& b)
{
    record("frameRect " + describe(r) + " " + hex(b.colour));
    if (target)
        target->frameRect(r, b);
}

void recordingContext::drawEdge(grect& r, uint32_t edge, uint32_t flags)
{
    record("drawEdge " + describe(r) + " " + std::to_string(edge) + " " + hex(flags));
    if (target)
        target->drawEdge(r, edge, flags);
}

void recordingContext::drawFrameControl(grect& r, uint32_t type, uint32_t state)
{
    // Recorded first, because both branches below may change r.
    record("drawFrameControl " + describe(r) + " " + std::to_string(type) + " " + hex(state));
    if (target)
        target->drawFrameControl(r, type, state);
    else if (state & dfcsAdjustRect)
        r.inflate(-2, -2);
}

int32_t recordingContext::drawText(const char* t, int32_t length, grect& r, uint32_t format)
{
    // A negative length is recorded as empty text, but goes to the target unchanged.
    record("drawText \"" + std::string(t, static_cast<size_t>(length > 0 ? length : 0)) + "\" " + describe(r) + " " +
           hex(format));
    if (target)
        return target->drawText(t, length, r, format);
    // Without a real context every line is ten pixels high and each character six wide (as
    // textExtent says); measuring gives the widest line's width.
    int32_t lines = 1, widest = 0, run = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (t[i] == '\n') {
            ++lines;
            run = 0;
        } else {
            widest = std::max(widest, ++run);
        }
    }
    // Only a measuring call changes r, and its top left corner stays; the height is returned in
    // either case.
    if (format & dtCalcRect) {
        r.bottom = r.top + 10 * lines;
        r.right = r.left + 6 * widest;
    }
    return 10 * lines;
}

void recordingContext::extTextOut(int32_t x, int32_t y, uint32_t options, const grect* r, const char* t, int32_t length)
{
    // A missing rectangle is written as "-", which keeps the fields of the line in the same
    // places.
    record("extTextOut " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(options) + " " +
           (r ? describe(*r) : std::string("-")) + " \"" + std::string(t, static_cast<size_t>(length > 0 ? length : 0)) + "\"");
    if (target)
        target->extTextOut(x, y, options, r, t, length);
}

gsize recordingContext::textExtent(const char* t, int32_t length)
{
    // A line break counts as a character here, unlike in drawText, and the height stays 10.
    return target ? target->textExtent(t, length) : gsize{6 * length, 10};
}

// The 10 and the 6 repeat the line height and character width of drawText and textExtent; change
// them together, or measured and drawn layouts disagree.
gtextMetrics recordingContext::textMetrics() { return target ? target->textMetrics() : gtextMetrics{10, 8, 2, 6}; }

void recordingContext::bitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const gbitmapObject& bitmap, int32_t sx,
                              int32_t sy, grasterOp op)
{
    // Indexed by the enumerator's value, so the order must follow grasterOp and a new operation
    // needs its name here.
    static const char* const ops[] = {"copy", "and", "invert", "paint"};
    record("bitBlt " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height) +
           " from " + std::to_string(sx) + "," + std::to_string(sy) + " " + ops[static_cast<int>(op)]);
    if (target)
        target->bitBlt(x, y, width, height, bitmap, sx, sy, op);
}

void recordingContext::intersectClipRect(const grect& r)
{
    record("intersectClipRect " + describe(r));
    // Just the fact that a clip is set is kept; its area can be read from the recorded line.
    hasClip = true;
    if (target)
        target->intersectClipRect(r);
}

void recordingContext::selectClipRegion(const gregion* region)
{
    record(region ? "selectClipRegion " + describe(region->bounds()) : std::string("selectClipRegion none"));
    // Selecting no region ends the clipping, including what intersectClipRect has set.
    hasClip = region != nullptr;
    if (target)
        target->selectClipRegion(region);
}

grect recordingContext::clipBox() { return target ? target->clipBox() : grect{}; }

gpoint recordingContext::setViewportOrigin(int32_t x, int32_t y)
{
    // The origin is kept but not added to later coordinates: other lines show positions as they
    // were passed.
    record("setViewportOrigin " + std::to_string(x) + "," + std::to_string(y));
    gpoint old = origin;
    origin = {x, y};
    if (target)
        target->setViewportOrigin(x, y);
    return old;
}
