#pragma once
// The program's progress indicator, a child window of the class "MORVIK_Progress". In bar
// mode it draws a shaded bar of position / range of its inner width; with a range of 0 it
// shows the position as a number followed by a caption ("42 objets reçus").
#include <array>
#include <cstdint>

#include "base/gstr.h"
#include "ui/qt/window.h"

// Colour conversion on the scale 0..30000 for hue, lightness and saturation.
void rgbToHls(gcolour colour, int32_t& hue, int32_t& lightness, int32_t& saturation);
gcolour hlsToRgb(int32_t hue, int32_t lightness, int32_t saturation);
// The 8 shades of a bar, from the top row's light to the bottom row's dark, around the
// highlight colour.
std::array<gcolour, 8> progressShades(gcolour highlight);

class CProgressBar : public gwindow {
public:
    // Registers the window class when it is not yet; throws gresourceException when it
    // cannot be registered.
    CProgressBar();
    ~CProgressBar() override;

    void setRange(uint32_t range);
    void setPos(uint32_t position);
    void setPosAndRange(uint32_t position, uint32_t range);
    void setText(const gstr& text);
    void setText(int stringId);

    uint32_t pos() const { return position; }
    uint32_t range() const { return rangeValue; }
    // Length of the bar in pixels; -1 in text mode.
    int32_t fillLength() const { return fill; }
    int32_t textHeight() const { return wordHeight; }

    static const char className[];

protected:
    void PreSubclassWindow() override;
    int OnCreate() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    void measureInnerWidth();
    // Recomputes the fill; true when it changed.
    bool recomputeFill();

    int64_t lastHighlight = -1;
    int32_t innerWidth = 0;
    int32_t fill = 0;
    uint32_t position = 0;
    uint32_t rangeValue = 100;
    gstr caption;
    int32_t wordHeight = 0;
    std::array<gcolour, 8> shades{};
};
