/*
 * Carries out the program's device context calls on a QPainter. The context keeps the selected
 * pen, brush, font, colours, current position and viewport origin, and turns them into Qt objects
 * when something is drawn; the select and set calls return the old value so that a caller can put
 * it back. One-pixel lines are stepped pixel by pixel here, while wide lines, curves, ellipses and
 * polygons go to Qt with a converted pen. Fonts pass through a cache kept per thread, and
 * gimageContext offers the same context over a picture in memory.
 */
#include "ui/qt/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include <QFontMetrics>
#include <QPainterPath>

#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "platform/textcodec.h"

QColor toQColor(gcolour colour)
{
    return QColor(static_cast<int>(colourRed(colour)), static_cast<int>(colourGreen(colour)),
                  static_cast<int>(colourBlue(colour)));
}

gcolour fromQColor(const QColor& colour)
{
    return rgbColour(static_cast<unsigned>(colour.red()), static_cast<unsigned>(colour.green()),
                     static_cast<unsigned>(colour.blue()));
}

namespace {
// A font made from its object's value, without looking at any cache.
QFont makeQFont(const gfontObject* font, const QFont& base)
{
    QFont q = base;
    // Face and height of a default GUI object are ignored, and a weight of 0 or less keeps the
    // desktop's weight, unlike the general case below, where it becomes 400.
    if (font->defaultGui) {
        // The desktop's face and size, with this object's weight and style.
        if (font->weight > 0)
            q.setWeight(static_cast<QFont::Weight>(std::clamp(font->weight, 100, 900)));
        q.setItalic(font->italic);
        q.setUnderline(font->underline);
        q.setStrikeOut(font->strikeOut);
        return q;
    }
    if (!font->face.empty())
        q.setFamily(QString::fromStdString(cp1252ToUtf8(font->face)));
    // The sign chooses the meaning: a negative height is the character size in pixels, a positive
    // one the whole cell, and 0 keeps the size of the base font.
    if (font->height < 0) {
        q.setPixelSize(-font->height);
    } else if (font->height > 0) {
        // A cell height includes the leading above the characters; Qt sizes the characters.
        QFont probe = q;
        // The probe gives the ratio of cell to character size. If it measures 125 pixels at size
        // 100, a cell height of 20 becomes 20 * 100 / 125 = 16.
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        double cell = m.ascent() + m.descent();
        int size = cell > 0 ? static_cast<int>(std::lround(font->height * 100.0 / cell)) : font->height;
        // Qt refuses a pixel size of 0 or less, which rounding could give for a very small cell.
        q.setPixelSize(std::max(1, size));
    }
    q.setWeight(static_cast<QFont::Weight>(std::clamp(font->weight <= 0 ? 400 : font->weight, 100, 900)));
    q.setItalic(font->italic);
    q.setUnderline(font->underline);
    q.setStrikeOut(font->strikeOut);
    return q;
}

using fontKey = std::tuple<std::string, int32_t, int32_t, bool, bool, bool, bool>;

// The fonts made on this thread, for the default GUI font they were made over.
struct madeFonts {
    // The desktop font that the cached fonts were derived from; toQFont drops them all when it
    // changes.
    QFont base;
    std::map<fontKey, QFont> fonts;
};
// A screen's styles come and go with its station: the cache is emptied rather than grown
// without end.
constexpr size_t mostFontsKept = 256;
}

QFont toQFont(const gfontObject* font)
{
    QFont base = gqtLayer::defaultGuiFont();
    if (!font)
        return base;
    // Every value text selects its font at every draw, and a font sized by its cell height
    // measures a probe font to be made: each value is made once and handed out again.
    thread_local madeFonts made;
    // isCopyOf only compares shared data and settles the usual case cheaply; the full comparison
    // runs when that fails. Every cached font took something from the old base, so none can be
    // kept.
    if (!made.base.isCopyOf(base) && made.base != base) {
        made.fonts.clear();
        made.base = base;
    }
    // The key holds the values, not the object's address, so equal font objects share one entry.
    // Face and height are blanked for the default GUI font because makeQFont does not read them
    // there. Any further field that makeQFont comes to use must join the key.
    const fontKey key{font->defaultGui ? std::string() : font->face,
                      font->defaultGui ? 0 : font->height,
                      font->weight,
                      font->italic,
                      font->underline,
                      font->strikeOut,
                      font->defaultGui};
    if (auto found = made.fonts.find(key); found != made.fonts.end())
        return found->second;
    // The fonts are returned by value, so emptying the map leaves those already handed out intact.
    if (made.fonts.size() >= mostFontsKept)
        made.fonts.clear();
    return made.fonts.emplace(key, makeQFont(font, base)).first->second;
}

gcolour paletteColour(const QPalette& palette, gsystemColour which)
{
    // Role names differ between the two sides: the window colour is Qt's Base, the ground of text
    // fields and lists, while Qt's Window role serves as the button face. Gray text is the only
    // one taken from the disabled group; the others use the active group, so colours don't shift
    // when a window loses the focus.
    switch (which) {
    case gsystemColour::window: return fromQColor(palette.color(QPalette::Active, QPalette::Base));
    case gsystemColour::windowFrame: return fromQColor(palette.color(QPalette::Active, QPalette::Shadow));
    case gsystemColour::windowText: return fromQColor(palette.color(QPalette::Active, QPalette::Text));
    case gsystemColour::highlight: return fromQColor(palette.color(QPalette::Active, QPalette::Highlight));
    case gsystemColour::highlightText: return fromQColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    case gsystemColour::buttonFace: return fromQColor(palette.color(QPalette::Active, QPalette::Window));
    case gsystemColour::buttonShadow: return fromQColor(palette.color(QPalette::Active, QPalette::Dark));
    case gsystemColour::grayText: return fromQColor(palette.color(QPalette::Disabled, QPalette::Text));
    case gsystemColour::buttonText: return fromQColor(palette.color(QPalette::Active, QPalette::ButtonText));
    case gsystemColour::buttonHighlight: return fromQColor(palette.color(QPalette::Active, QPalette::Light));
    case gsystemColour::darkShadow3d: return fromQColor(palette.color(QPalette::Active, QPalette::Shadow));
    case gsystemColour::light3d: return fromQColor(palette.color(QPalette::Active, QPalette::Midlight));
    }
    return 0;
}

namespace {

QString textOf(const char* text, int32_t length)
{
    // A null text or a length of 0 or less gives an empty string, so the drawing and measuring
    // methods need no check of their own.
    if (!text || length <= 0)
        return QString();
    return QString::fromStdString(cp1252ToUtf8(std::string_view(text, static_cast<size_t>(length))));
}

// The on and off lengths of a cosmetic pen's pattern.
std::vector<uint32_t> cosmeticPattern(const gpenObject& pen)
{
    // Lengths are in pixels, beginning with an "on" run. An empty result means an unbroken line,
    // which is what solid pens get through the default case.
    switch (pen.style) {
    case gpenStyle::dash: return {6, 2};
    case gpenStyle::dot: return {1, 1};
    case gpenStyle::dashDot: return {6, 2, 1, 2};
    case gpenStyle::dashDotDot: return {6, 2, 1, 2, 1, 2};
    case gpenStyle::userStyle: return pen.dashes;
    default: return {};
    }
}

bool patternOn(const std::vector<uint32_t>& pattern, int32_t phase)
{
    uint32_t total = 0;
    for (uint32_t n : pattern)
        total += n;
    // An empty or all-zero pattern counts as on, and leaving here keeps the modulo below from
    // dividing by zero.
    if (total == 0)
        return true;
    // Finds the run that the phase falls in; even runs are on, odd ones off. With {6, 2} phase 7
    // passes the first run, leaves 1 in the second and is off, while phase 8 wraps to 0 and is on.
    uint32_t at = static_cast<uint32_t>(phase) % total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (at < pattern[i])
            return i % 2 == 0;
        at -= pattern[i];
    }
    return true;
}
}

gqtDeviceContext::gqtDeviceContext(QPainter& painter, const QPalette& pal)
    : p(painter), palette(pal), pen(stockPen(gpenStyle::solid)), brush(nullBrush()), font(defaultGuiFont()), qfont(toQFont(font))
{
    // Without antialiasing, shapes keep hard edges on whole pixels; text is smoothed all the same.
    // These settings and the font stay on the painter, so a caller that shares it must save and
    // restore around the context.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(qfont);
}

const gpenObject* gqtDeviceContext::selectPen(const gpenObject* newPen)
{
    const gpenObject* old = pen;
    // Only the pointer is kept, so the pen object must outlive its selection. Null selects the
    // solid stock pen, and pen is therefore never null when the drawing methods read it.
    pen = newPen ? newPen : stockPen(gpenStyle::solid);
    return old;
}

const gbrushObject* gqtDeviceContext::selectBrush(const gbrushObject* newBrush)
{
    const gbrushObject* old = brush;
    // As with the pen, the object is not copied. Null falls back to the null brush, which leaves
    // interiors unfilled.
    brush = newBrush ? newBrush : nullBrush();
    return old;
}

const gfontObject* gqtDeviceContext::selectFont(const gfontObject* newFont)
{
    const gfontObject* old = font;
    font = newFont ? newFont : defaultGuiFont();
    // Measuring uses qfont and drawing uses the painter's font, so both must change together or
    // text would no longer fit its measured box.
    qfont = toQFont(font);
    p.setFont(qfont);
    return old;
}

gcolour gqtDeviceContext::setTextColour(gcolour colour)
{
    gcolour old = textColour;
    // Keeps the low 24 bits, the three colour components; whatever the caller had in the top byte
    // is dropped.
    textColour = colour & 0xffffff;
    return old;
}

gcolour gqtDeviceContext::setBackgroundColour(gcolour colour)
{
    gcolour old = backgroundColour;
    backgroundColour = colour & 0xffffff;
    return old;
}

gbackgroundMode gqtDeviceContext::setBackgroundMode(gbackgroundMode mode)
{
    gbackgroundMode old = backgroundMode;
    backgroundMode = mode;
    return old;
}

gcolour gqtDeviceContext::systemColour(gsystemColour which) { return paletteColour(palette, which); }

void gqtDeviceContext::moveTo(int32_t x, int32_t y)
{
    position = {x, y};
    // The dash pattern starts afresh at a move, but not at lineTo, so dashes run on around the
    // corners of a connected figure.
    dashPhase = 0;
}

void gqtDeviceContext::lineTo(int32_t x, int32_t y)
{
    line(position.x, position.y, x, y);
    position = {x, y};
}

void gqtDeviceContext::polyline(const gpoint* points, int32_t count)
{
    if (count < 2)
        return;
    // A polyline leaves the current position as it found it, although it is drawn with moveTo and
    // lineTo, which change it.
    gpoint saved = position;
    moveTo(points[0].x, points[0].y);
    for (int32_t i = 1; i < count; ++i)
        lineTo(points[i].x, points[i].y);
    position = saved;
}

void gqtDeviceContext::polyBezierTo(const gpoint* points, int32_t count)
{
    if (pen->style == gpenStyle::null)
        return;
    // Each curve takes three points, two controls and an end, and starts where the last one ended.
    // Points left over are ignored: a count of 7 draws two curves and skips the seventh point.
    for (int32_t i = 0; i + 2 < count; i += 3) {
        // Half a pixel is added so that the curve runs through pixel centres instead of the
        // corners between pixels.
        QPainterPath path(QPointF(position.x + 0.5, position.y + 0.5));
        path.cubicTo(QPointF(points[i].x + 0.5, points[i].y + 0.5), QPointF(points[i + 1].x + 0.5, points[i + 1].y + 0.5),
                     QPointF(points[i + 2].x + 0.5, points[i + 2].y + 0.5));
        p.strokePath(path, toQPen());
        position = points[i + 2];
    }
}

QPen gqtDeviceContext::toQPen() const
{
    if (pen->style == gpenStyle::null)
        return QPen(Qt::NoPen);
    QPen q(toQColor(pen->colour));
    int width = std::max(1, pen->width);
    q.setWidth(width);
    if (pen->geometric) {
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    } else {
        // Qt's default square cap would lengthen each dash by half the pen's width at both ends
        // and narrow the gaps.
        q.setCapStyle(Qt::FlatCap);
    }
    std::vector<uint32_t> pattern = pen->style == gpenStyle::userStyle ? pen->dashes : cosmeticPattern(*pen);
    if (!pattern.empty()) {
        QList<qreal> dashes;
        // Qt measures dashes in pen widths, the pattern here is in pixels: lengths 6 and 2 with a
        // pen 2 wide become 3 and 1. The lower bound keeps a zero length from reaching Qt.
        for (uint32_t n : pattern)
            dashes.append(std::max<qreal>(0.01, static_cast<qreal>(n) / width));
        // Qt needs pairs of dash and gap, so an odd list repeats its last length: three entries 3,
        // 1, 2 become 3, 1, 2, 2.
        if (dashes.size() % 2)
            dashes.append(dashes.back());
        q.setDashPattern(dashes);
    }
    return q;
}

namespace {
// Far beyond any device: a one-pixel line is stepped only within this square.
constexpr double lineReach = 65536;

// Cuts the line to the square around the origin; false when none of it is inside. Lines
// inside keep their exact ends.
bool lineWithinReach(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    auto inside = [](int32_t v) { return v >= -lineReach && v <= lineReach; };
    if (inside(x1) && inside(y1) && inside(x2) && inside(y2))
        return true;
    // Computed in double, since the difference of two far-apart 32-bit coordinates could overflow.
    double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    // The part of the line inside the square, as fractions of its length; each edge test can only
    // narrow it.
    double from = 0, to = 1;
    // One side of the square: p tells whether the line runs inwards (negative) or outwards
    // (positive), q how far the start lies inside. A line parallel to the side passes only if it
    // lies inside. From (0, 0) to (131072, 0) the right side gives 65536 / 131072, so the line is
    // cut at 0.5 and ends at x = 65536.
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double t = q / p;
        if (p < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
        return from <= to;
    };
    if (!edge(-dx, x1 + lineReach) || !edge(dx, lineReach - x1) || !edge(-dy, y1 + lineReach) || !edge(dy, lineReach - y1))
        return false;
    // The start is copied because x1 and y1 are overwritten before the new end is computed from
    // them.
    double sx = x1, sy = y1;
    x1 = static_cast<int32_t>(std::lround(sx + from * dx));
    y1 = static_cast<int32_t>(std::lround(sy + from * dy));
    x2 = static_cast<int32_t>(std::lround(sx + to * dx));
    y2 = static_cast<int32_t>(std::lround(sy + to * dy));
    return true;
}

// Calls pixel(x, y) for each pixel of the line from its start up to, not including, its end.
template <class F>
void stepLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F pixel)
{
    // Bresenham's method: err tells which axis is due for a step, with whole numbers only. From
    // (0, 0) to (3, 1) it visits (0, 0), (1, 0) and (2, 1). Callers cut the line to lineReach
    // first, which keeps these differences and the doubled error far from overflow.
    int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int32_t err = dx - dy;
    int32_t x = x1, y = y1;
    while (x != x2 || y != y2) {
        pixel(x, y);
        // Taken once, because both tests must see the error as it was before either of them
        // changes it; when both succeed the step is diagonal.
        int32_t e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}
}

// Lines one pixel wide are stepped here, so that they land on the same pixels whatever
// the painter's rounding, and leave out their end point as lines of this system do.
void gqtDeviceContext::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (pen->style == gpenStyle::null)
        return;
    // Wide lines are left to Qt, dashes included, and do not advance dashPhase.
    if (pen->width > 1) {
        p.setPen(toQPen());
        p.drawLine(x1, y1, x2, y2);
        return;
    }
    // A line to a far-off point (a value that ran away) would take as many steps as it is long.
    if (!lineWithinReach(x1, y1, x2, y2))
        return;
    QColor colour = toQColor(pen->colour);
    std::vector<uint32_t> pattern = cosmeticPattern(*pen);
    if (pattern.empty()) {
        solidLine(x1, y1, x2, y2, colour);
        return;
    }
    // The dots are gathered and drawn in a single call, which is much cheaper than one painter
    // call per pixel.
    QPolygon dots;
    stepLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        if (patternOn(pattern, dashPhase))
            dots.append(QPoint(x, y));
        // Counts the gaps too, and is kept after the line, so that the next lineTo takes up the
        // pattern at the right place.
        ++dashPhase;
    });
    if (!dots.isEmpty()) {
        p.setPen(QPen(colour, 1));
        p.drawPoints(dots);
    }
}

void gqtDeviceContext::solidLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const QColor& colour)
{
    if (x1 == x2 && y1 == y2)
        return;
    // Horizontal and vertical lines are single filled rectangles covering the same pixels as
    // stepLine. The end is left out in either direction: from x 2 to 5 fills 2 to 4, from 5 to 2
    // fills 3 to 5.
    if (y1 == y2) {
        int32_t from = std::min(x1, x2 + (x2 < x1 ? 1 : 0));
        int32_t to = x2 < x1 ? x1 : x2 - 1;
        p.fillRect(QRect(from, y1, to - from + 1, 1), colour);
        return;
    }
    if (x1 == x2) {
        int32_t from = std::min(y1, y2 + (y2 < y1 ? 1 : 0));
        int32_t to = y2 < y1 ? y1 : y2 - 1;
        p.fillRect(QRect(x1, from, 1, to - from + 1), colour);
        return;
    }
    QPolygon dots;
    // The longer of the two distances is exactly the number of pixels stepLine visits.
    dots.reserve(std::max(std::abs(x2 - x1), std::abs(y2 - y1)));
    stepLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { dots.append(QPoint(x, y)); });
    p.setPen(QPen(colour, 1));
    p.drawPoints(dots);
}

QBrush gqtDeviceContext::toQBrush(const gbrushObject& b) const
{
    switch (b.kind) {
    case gbrushKind::null: return QBrush(Qt::NoBrush);
    case gbrushKind::solid: return QBrush(toQColor(b.colour));
    case gbrushKind::pattern: {
        QImage tile(8, 8, QImage::Format_RGB32);
        // Each pattern byte is a row with its high bit at the left. A set bit takes the background
        // colour and a clear one the text colour, so 0xF0 gives four background pixels, then four
        // text pixels. The colours are those in force when the brush is used, not when it was
        // selected.
        QRgb fore = toQColor(textColour).rgb(), back = toQColor(backgroundColour).rgb();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, (b.pattern[y] & (0x80 >> x)) ? back : fore);
        return QBrush(tile);
    }
    case gbrushKind::tile:
        if (!b.tile || b.tile->width <= 0 || b.tile->height <= 0)
            return QBrush(Qt::NoBrush);
        return QBrush(imageOf(*b.tile, 0, 0, b.tile->width, b.tile->height));
    }
    return QBrush(Qt::NoBrush);
}

QImage gqtDeviceContext::imageOf(const gbitmapObject& bitmap, int32_t sx, int32_t sy, int32_t width, int32_t height) const
{
    QImage image(width, height, QImage::Format_RGB32);
    // In a monochrome bitmap zero stands for the text colour and anything else for the background
    // colour, as in pattern brushes.
    const QRgb clear = toQColor(textColour).rgb(), set = toQColor(backgroundColour).rgb();
    // Row by row through the lines' memory: a bar's whole picture goes through here at each paint.
    for (int32_t row = 0; row < height; ++row) {
        // No bounds are checked here: the caller must pass a rectangle that lies inside the
        // bitmap, as bitBlt does after trimming. The casts make the offset a size_t product, so it
        // cannot overflow 32 bits.
        const gcolour* from = bitmap.pixels.data() + static_cast<size_t>(sy + row) * static_cast<size_t>(bitmap.width) + sx;
        QRgb* to = reinterpret_cast<QRgb*>(image.scanLine(row));
        if (bitmap.monochrome)
            for (int32_t col = 0; col < width; ++col)
                to[col] = from[col] ? set : clear;
        else
            for (int32_t col = 0; col < width; ++col)
                to[col] = qRgb(static_cast<int>(colourRed(from[col])), static_cast<int>(colourGreen(from[col])),
                               static_cast<int>(colourBlue(from[col])));
    }
    return image;
}

template <class drawing>
void gqtDeviceContext::withBrush(const gbrushObject& b, drawing draw)
{
    // Patterns and tiles line up with the device's pixels, whatever the origin.
    const bool aligned = b.kind == gbrushKind::pattern || b.kind == gbrushKind::tile;
    // The brush origin is subject to the painter's translation, so the negated viewport origin
    // cancels it: with an origin of (10, 0), -10 lands on device column 0. Neighbouring areas
    // painted under different origins then join without a seam.
    QPointF saved = p.brushOrigin();
    if (aligned)
        p.setBrushOrigin(QPointF(-origin.x, -origin.y));
    draw(toQBrush(b));
    if (aligned)
        p.setBrushOrigin(saved);
}

void gqtDeviceContext::fill(const QRect& r, const gbrushObject& b)
{
    if (b.kind == gbrushKind::null || r.isEmpty())
        return;
    // A plain colour needs no brush object of Qt's (each one is an allocation).
    if (b.kind == gbrushKind::solid) {
        p.fillRect(r, toQColor(b.colour));
        return;
    }
    withBrush(b, [&](const QBrush& q) { p.fillRect(r, q); });
}

void gqtDeviceContext::rectangle(const grect& r)
{
    if (r.isEmpty())
        return;
    fill(toQRect(r), *brush);
    if (pen->style == gpenStyle::null)
        return;
    // The outline runs on right - 1 and bottom - 1, as those edges lie outside the rectangle. Each
    // side omits its end pixel, which the next side draws as its start, so four sides close the
    // ring. The current position is put back afterwards.
    gpoint saved = position;
    moveTo(r.left, r.top);
    lineTo(r.right - 1, r.top);
    lineTo(r.right - 1, r.bottom - 1);
    lineTo(r.left, r.bottom - 1);
    lineTo(r.left, r.top);
    position = saved;
}

void gqtDeviceContext::ellipse(const grect& r)
{
    if (r.isEmpty())
        return;
    p.setPen(toQPen());
    withBrush(*brush, [&](const QBrush& q) {
        p.setBrush(q);
        // Qt's one-pixel outline reaches one pixel beyond the given size, so width and height are
        // reduced by one to stay within the rectangle.
        p.drawEllipse(QRect(r.left, r.top, r.width() - 1, r.height() - 1));
    });
    p.setBrush(Qt::NoBrush);
}

void gqtDeviceContext::polygon(const gpoint* points, int32_t count)
{
    if (count < 2)
        return;
    QPolygon poly;
    for (int32_t i = 0; i < count; ++i)
        poly.append(QPoint(points[i].x, points[i].y));
    p.setPen(toQPen());
    withBrush(*brush, [&](const QBrush& q) {
        p.setBrush(q);
        // Qt joins the last point to the first, so the caller need not repeat it.
        p.drawPolygon(poly);
    });
    p.setBrush(Qt::NoBrush);
}

void gqtDeviceContext::fillRect(const grect& r, const gbrushObject& b) { fill(toQRect(r), b); }

void gqtDeviceContext::frameRect(const grect& r, const gbrushObject& b)
{
    if (r.isEmpty())
        return;
    // The frame is one pixel thick and lies wholly inside the rectangle. It is drawn with the
    // given brush; the selected pen plays no part.
    fill(QRect(r.left, r.top, r.width(), 1), b);
    fill(QRect(r.left, r.bottom - 1, r.width(), 1), b);
    fill(QRect(r.left, r.top, 1, r.height()), b);
    fill(QRect(r.right - 1, r.top, 1, r.height()), b);
}

void gqtDeviceContext::drawEdge(grect& r, uint32_t edge, uint32_t flags)
{
    grect at = r;
    // Draws one ring on the sides named in flags, then moves those sides in by one pixel, so that
    // a second call lands inside the first. Bottom and right come last and own the corners they
    // share with top and left.
    auto ring = [&](gsystemColour topLeft, gsystemColour bottomRight) {
        if (at.isEmpty())
            return;
        QColor tl = toQColor(systemColour(topLeft)), br = toQColor(systemColour(bottomRight));
        if (flags & bfTop)
            p.fillRect(QRect(at.left, at.top, at.width(), 1), tl);
        if (flags & bfLeft)
            p.fillRect(QRect(at.left, at.top, 1, at.height()), tl);
        if (flags & bfBottom)
            p.fillRect(QRect(at.left, at.bottom - 1, at.width(), 1), br);
        if (flags & bfRight)
            p.fillRect(QRect(at.right - 1, at.top, 1, at.height()), br);
        if (flags & bfLeft)
            ++at.left;
        if (flags & bfTop)
            ++at.top;
        if (flags & bfRight)
            --at.right;
        if (flags & bfBottom)
            --at.bottom;
    };
    // The outer ring must come before the inner one, since ring shrinks the rectangle as it goes.
    // With both rings on all four sides, {0, 0, 10, 10} shrinks to {2, 2, 8, 8}, which the caller
    // receives only with bfAdjust.
    if (edge & bdrRaisedOuter)
        ring(gsystemColour::light3d, gsystemColour::darkShadow3d);
    else if (edge & bdrSunkenOuter)
        ring(gsystemColour::buttonShadow, gsystemColour::buttonHighlight);
    if (edge & bdrRaisedInner)
        ring(gsystemColour::buttonHighlight, gsystemColour::buttonShadow);
    else if (edge & bdrSunkenInner)
        ring(gsystemColour::darkShadow3d, gsystemColour::light3d);
    if (flags & bfAdjust)
        r = at;
}

void gqtDeviceContext::drawFrameControl(grect& r, uint32_t type, uint32_t state)
{
    // Push buttons are the only control drawn; for anything else both the picture and the
    // rectangle stay untouched.
    if (type != dfcButton || !(state & dfcsButtonPush))
        return;
    // Works on a copy, because drawEdge shrinks it to the face inside the border and the caller
    // wants that only with dfcsAdjustRect.
    grect face = r;
    drawEdge(face, (state & dfcsPushed) ? edgeSunken : edgeRaised, bfRect | bfAdjust);
    fillSolidRect(face, systemColour(gsystemColour::buttonFace));
    if (state & dfcsAdjustRect)
        r = face;
}

int32_t gqtDeviceContext::drawText(const char* text, int32_t length, grect& r, uint32_t format)
{
    // A negative length means that the text ends at its zero byte.
    if (length < 0)
        length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    QString s = textOf(text, length);
    if (!(format & dtNoPrefix))
        s = withoutMnemonics(s);
    int flags = 0;
    if (format & dtCenter)
        flags |= Qt::AlignHCenter;
    else if (format & dtRight)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment count for single-line text only; text of several
    // lines starts at the top.
    if (format & dtSingleLine) {
        flags |= Qt::TextSingleLine;
        if (format & dtVCenter)
            flags |= Qt::AlignVCenter;
        else if (format & dtBottom)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & dtWordBreak)
        flags |= Qt::TextWordWrap;
    if (format & dtExpandTabs)
        flags |= Qt::TextExpandTabs;
    if (format & dtNoClip)
        flags |= Qt::TextDontClip;
    QFontMetrics metrics(qfont);
    // Measures without drawing. Wrapped text keeps the rectangle's width and grows downwards,
    // other text gets practically unlimited room. Alignment is removed so that the size is taken
    // from the top left corner. Empty text still reports one line's height, with no width.
    if (format & dtCalcRect) {
        QRect room(r.left, r.top, (format & dtWordBreak) ? std::max(1, r.width()) : 1 << 20, 1 << 20);
        QRect needed =
            metrics.boundingRect(room, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), s);
        int32_t height = s.isEmpty() ? metrics.height() : needed.height();
        r.right = r.left + (s.isEmpty() ? 0 : needed.width());
        r.bottom = r.top + height;
        return height;
    }
    QRect box = toQRect(r);
    QRect used;
    // Laid out once: measured beforehand only when the box behind the text is filled first.
    if (backgroundMode == gbackgroundMode::opaque && !s.isEmpty()) {
        // The ground has to be filled before the text, or it would cover it, so here the text is
        // laid out once more just to learn its box.
        used = metrics.boundingRect(box, flags, s);
        p.fillRect(used, toQColor(backgroundColour));
    }
    p.setPen(toQColor(textColour));
    p.drawText(box, flags, s, &used);
    return used.height();
}

void gqtDeviceContext::extTextOut(int32_t x, int32_t y, uint32_t options, const grect* r, const char* text, int32_t length)
{
    QString s = textOf(text, length);
    // The rectangle is filled even when the text is empty, so a call without text can serve to
    // clear an area.
    if (r && (options & etoOpaque))
        p.fillRect(toQRect(*r), toQColor(backgroundColour));
    QFontMetrics metrics(qfont);
    bool clipped = r && (options & etoClipped);
    if (clipped) {
        // Saved so that the clip set for this text does not linger; an existing clip is narrowed,
        // not replaced.
        p.save();
        p.setClipRect(toQRect(*r), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    if (!s.isEmpty()) {
        // The strip behind the text is filled only if the opaque rectangle has not been painted
        // already.
        if (backgroundMode == gbackgroundMode::opaque && !(r && (options & etoOpaque)))
            p.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), toQColor(backgroundColour));
        p.setPen(toQColor(textColour));
        // y is the top of the text while Qt expects the baseline: with y 10 and an ascent of 12 it
        // draws at 22.
        p.drawText(QPoint(x, y + metrics.ascent()), s);
    }
    if (clipped)
        p.restore();
}

gsize gqtDeviceContext::textExtent(const char* text, int32_t length)
{
    QFontMetrics metrics(qfont);
    // The height is the font's line height whatever the text, so an empty string has width 0 but a
    // full height.
    return {metrics.horizontalAdvance(textOf(text, length)), metrics.height()};
}

gtextMetrics gqtDeviceContext::textMetrics()
{
    QFontMetrics metrics(qfont);
    gtextMetrics m;
    m.height = metrics.height();
    m.ascent = metrics.ascent();
    m.descent = metrics.descent();
    m.averageCharWidth = metrics.averageCharWidth();
    return m;
}

void gqtDeviceContext::bitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const gbitmapObject& bitmap, int32_t sx,
                              int32_t sy, grasterOp op)
{
    // Trims the copy to what the bitmap holds: 10 columns from column 12 of a bitmap 16 wide
    // become 4. A negative source offset draws nothing, which also keeps imageOf from reading
    // before the pixels.
    width = std::min(width, bitmap.width - sx);
    height = std::min(height, bitmap.height - sy);
    if (width <= 0 || height <= 0 || sx < 0 || sy < 0)
        return;
    QImage image = imageOf(bitmap, sx, sy, width, height);
    // Plain copying overwrites the target; the other operations combine source and target bit by
    // bit. The earlier mode is restored, since it would affect every later drawing on this
    // painter.
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    switch (op) {
    case grasterOp::copy: break;
    case grasterOp::sourceAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
    case grasterOp::sourceInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
    case grasterOp::sourcePaint: mode = QPainter::RasterOp_SourceOrDestination; break;
    }
    QPainter::CompositionMode saved = p.compositionMode();
    p.setCompositionMode(mode);
    p.drawImage(QPoint(x, y), image);
    p.setCompositionMode(saved);
}

void gqtDeviceContext::invertRect(const grect& r)
{
    // White in difference mode turns each colour into its complement.
    const QPainter::CompositionMode mode = p.compositionMode();
    // Each component becomes 255 minus itself, 200 turning into 55. A second call on the same area
    // brings the old picture back.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.fillRect(toQRect(r), Qt::white);
    p.setCompositionMode(mode);
}

void gqtDeviceContext::intersectClipRect(const grect& r)
{
    // Can only narrow an existing clip; selectClipRegion is the way to widen or remove it.
    p.setClipRect(toQRect(r), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void gqtDeviceContext::selectClipRegion(const gregion* region)
{
    if (!region) {
        p.setClipping(false);
        return;
    }
    // A region is given in device pixels, whatever the origin.
    QRegion q;
    // Clip rectangles go through the painter's translation, so the origin is subtracted first:
    // with an origin of (10, 20) the device point (10, 20) becomes (0, 0).
    for (const grect& r : region->rects)
        q += toQRect(r).translated(-origin.x, -origin.y);
    p.setClipRegion(q);
}

grect gqtDeviceContext::clipBox()
{
    QRect b;
    if (p.hasClipping()) {
        b = p.clipBoundingRect().toAlignedRect();
    } else if (p.device()) {
        // Without a clip the answer is the whole device, shifted into the coordinates the caller
        // draws in. If there is no device either, the box is empty.
        b = QRect(-origin.x, -origin.y, p.device()->width(), p.device()->height());
    }
    return {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

gpoint gqtDeviceContext::setViewportOrigin(int32_t x, int32_t y)
{
    gpoint old = origin;
    origin = {x, y};
    // Replaces the painter's transform instead of adding to it, so origins are absolute and do not
    // pile up over repeated calls.
    p.setTransform(QTransform::fromTranslate(x, y));
    return old;
}

// The comma expression fills the picture and begins the painter before the context is built, whose
// constructor already sets hints and a font on it. The size is at least 1 by 1, as a picture
// without pixels cannot be painted on.
gimageContext::gimageContext(int32_t width, int32_t height, gcolour fill)
    : picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32), painter(),
      context((picture.fill(toQColor(fill)), painter.begin(&picture), painter), gqtLayer::palette())
{}

// A deep copy, so the caller's image does not change with later drawing and does not depend on
// this object's life.
QImage gimageContext::image() { return picture.copy(); }

gtextMetrics fixedPitchMetrics(const gfontObject& font)
{
    // One pixel is enough, since the context is only used to measure.
    gimageContext context(1, 1);
    const gfontObject* old = context.dc().selectFont(&font);
    gtextMetrics m = context.dc().textMetrics();
    // A face's advance may be a fraction of a pixel (7.8 for a 13-pixel face): measured over
    // many characters and rounded up, the column holds every character whole.
    constexpr int32_t sampleLength = 80;
    const std::string sample(sampleLength, 'M');
    const gsize extent = context.dc().textExtent(sample.data(), sampleLength);
    // Adding 79 before the division rounds up: an advance of 7.8 gives 624 for the sample, and 703
    // / 80 is 8. If nothing could be measured, the font's own average stays.
    if (extent.cx > 0)
        m.averageCharWidth = std::max(1, (extent.cx + sampleLength - 1) / sampleLength);
    context.dc().selectFont(old);
    return m;
}
