#pragma once
// What one paint of a screen, an indicator or a list draws with: the device context, the area
// that needs drawing, the text format of the font selected last, and the objects that the
// first selection of each kind displaced, so that one call at the end of the paint puts the
// device context back as it came. Colours, background mode and clip changes made by the
// operations are not undone.
//
// Rectangles here are inclusive (right and bottom are the last pixel inside); each operation
// makes them exclusive before it hands them to the device context.
#include <cstdint>

#include "platform/drawing.h"

class gdrawContext {
public:
    // The three-dimensional frames of drawFrame.
    enum frameType : int32_t {
        hline = 1,
        vline = 2,
        etchedRectangle = 3,
        raised = 4,
        sunken = 5,
        sunken2 = 6,
        sunken3 = 7,
        windowFrame = 8,
        dialogFrame = 9,
    };

    // clip: the area that needs drawing, or null when everything does; neither is owned.
    gdrawContext(gdeviceContext& dc, const gregion* clip = nullptr) : clipRegion(clip), dc(dc) {}
    ~gdrawContext() { restoreObjects(); }
    gdrawContext(const gdrawContext&) = delete;
    gdrawContext& operator=(const gdrawContext&) = delete;

    // Selects back every object that a first selection displaced: pen, brush, font, then the
    // fourth slot (which callers fill themselves).
    void restoreObjects();
    // Whether any of the rectangle needs drawing.
    bool isVisible(const grect& inclusive) const;

    // The pen, with a transparent background for its gaps.
    void selectPen(const gpenObject* pen);
    // The brush; pattern brushes draw with the two colours.
    void selectBrush(const gbrushObject* brush, gcolour foreground, gcolour background);
    // The font with a transparent background, its colour, and its alignment as the text format.
    void selectFont(const gfontObject* font, gcolour colour, uint32_t alignment);

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // A rectangle and an ellipse over the inclusive rectangle, outlined with the pen and filled
    // with the brush.
    void drawRectangle(const grect& inclusive);
    void drawEllipse(const grect& inclusive);
    // Text in the font selected last, laid out in the rectangle by its format.
    void drawText(const char* text, int32_t length, const grect& inclusive);
    // A cubic curve from a to b with the controls aControl and bControl.
    void drawBezier(gpoint a, gpoint aControl, gpoint b, gpoint bControl);
    // With useScreenColour and a given colour word, that colour; else the window colour with
    // useScreenColour, the dialog face without.
    void fillBackground(const grect& inclusive, bool useScreenColour, uint32_t colourWord);
    // A push-button face with its caption centred in the default GUI font; a caption ends with
    // no clip on the device context.
    void drawButton(const grect& inclusive, const char* caption, int32_t length);
    // The image read from its origin to (x + area.left, y + area.top); with a mask (black where
    // the image shows, white where the target shows through) the image is laid over the target.
    void drawBitmap(int32_t x, int32_t y, const gbitmapObject* image, const gbitmapObject* mask, const grect& area);
    // A frame of the given type; other types draw nothing.
    void drawFrame(const grect& inclusive, int32_t type);

    // The width of a text in the font selected last, laid out by the format in a rectangle
    // 100 wide (a wider text on one line keeps its whole width).
    int32_t measureText(const char* text, int32_t length, uint32_t layout);
    // The metrics of the font selected last.
    gtextMetrics textMetrics() { return dc.textMetrics(); }

    uint32_t textFormat() const { return format; }
    gdeviceContext& deviceContext() { return dc; }

    // Displaced objects; filled by the first selection of each kind.
    const gpenObject* savedPen = nullptr;
    const gbrushObject* savedBrush = nullptr;
    const gfontObject* savedFont = nullptr;
    // The fourth slot restores a second brush that a caller selected itself.
    const gbrushObject* savedOther = nullptr;

private:
    const gregion* clipRegion;
    gdeviceContext& dc;
    uint32_t format = 0;
};
