#pragma once
// The device context over QPainter, and a device context that draws into an image
// (measuring text off screen, rendering for tests).
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "platform/drawing.h"

QColor toQColor(gcolour colour);
inline QRect toQRect(const grect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
gcolour fromQColor(const QColor& colour);
QFont toQFont(const gfontObject* font);
// The scheme colour as the palette gives it.
gcolour paletteColour(const QPalette& palette, gsystemColour which);

class gqtDeviceContext : public gdeviceContext {
public:
    // Draws with the painter (which must stay active while the context lives) and takes the
    // scheme colours from the palette.
    gqtDeviceContext(QPainter& painter, const QPalette& palette);

    const gpenObject* selectPen(const gpenObject* pen) override;
    const gbrushObject* selectBrush(const gbrushObject* brush) override;
    const gfontObject* selectFont(const gfontObject* font) override;
    gcolour setTextColour(gcolour colour) override;
    gcolour setBackgroundColour(gcolour colour) override;
    gbackgroundMode setBackgroundMode(gbackgroundMode mode) override;
    gcolour systemColour(gsystemColour which) override;

    void moveTo(int32_t x, int32_t y) override;
    void lineTo(int32_t x, int32_t y) override;
    void polyline(const gpoint* points, int32_t count) override;
    void polyBezierTo(const gpoint* points, int32_t count) override;

    void rectangle(const grect& r) override;
    void ellipse(const grect& r) override;
    void polygon(const gpoint* points, int32_t count) override;
    void fillRect(const grect& r, const gbrushObject& brush) override;
    void frameRect(const grect& r, const gbrushObject& brush) override;
    void drawEdge(grect& r, uint32_t edge, uint32_t flags) override;
    void drawFrameControl(grect& r, uint32_t type, uint32_t state) override;

    int32_t drawText(const char* text, int32_t length, grect& r, uint32_t format) override;
    void extTextOut(int32_t x, int32_t y, uint32_t options, const grect* r, const char* text, int32_t length) override;
    gsize textExtent(const char* text, int32_t length) override;
    gtextMetrics textMetrics() override;

    void bitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const gbitmapObject& bitmap, int32_t sx, int32_t sy,
                grasterOp op) override;

    void invertRect(const grect& r) override;
    void intersectClipRect(const grect& r) override;
    void selectClipRegion(const gregion* region) override;
    grect clipBox() override;
    gpoint setViewportOrigin(int32_t x, int32_t y) override;

    // For windows that copy images of their own (a screen view's surface).
    QPainter& painter() { return p; }

private:
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void solidLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const QColor& colour);
    QBrush toQBrush(const gbrushObject& brush) const;
    // Part of a bitmap as an image; a monochrome one in the text and background colours.
    QImage imageOf(const gbitmapObject& bitmap, int32_t sx, int32_t sy, int32_t width, int32_t height) const;
    QPen toQPen() const;
    void fill(const QRect& r, const gbrushObject& brush);
    // Runs draw with the brush as Qt's, its patterns aligned with the device.
    template <class drawing>
    void withBrush(const gbrushObject& brush, drawing draw);

    QPainter& p;
    QPalette palette;
    const gpenObject* pen;
    const gbrushObject* brush;
    const gfontObject* font;
    QFont qfont;
    gcolour textColour = rgbColour(0, 0, 0);
    gcolour backgroundColour = rgbColour(255, 255, 255);
    gbackgroundMode backgroundMode = gbackgroundMode::opaque;
    gpoint position;
    gpoint origin;
    int32_t dashPhase = 0; // where a cosmetic pen's pattern is along the lines drawn since the last moveTo
};

// A device context over an image of its own.
class gimageContext {
public:
    gimageContext(int32_t width, int32_t height, gcolour fill = rgbColour(255, 255, 255));
    gimageContext(const gimageContext&) = delete;
    gimageContext& operator=(const gimageContext&) = delete;

    gdeviceContext& dc() { return context; }
    // The image as drawn so far.
    QImage image();

private:
    QImage picture;
    QPainter painter;
    gqtDeviceContext context;
};

// The metrics of a fixed-pitch font, its average width taken as the column width of a grid
// of characters: whole pixels, rounded up from the face's advance so that no character runs
// into the next column when text is written cell by cell (textInCells).
gtextMetrics fixedPitchMetrics(const gfontObject& font);
