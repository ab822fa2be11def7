// The drawing context of screens painting through the Qt device context.
#include <gtest/gtest.h>

#include "ui/qt/painter.h"
#include "screens/gdrawContext.h"
#include "screens/gpenCache.h"
#include "support/qt/uiharness.h"
#include "support/recordingContext.h"

namespace {
const gcolour white = rgbColour(255, 255, 255);

const gcolour magenta = rgbColour(255, 0, 255);

// Rows of the image that differ from the magenta it started with.
std::vector<int> changedRows(const QImage& image)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (fromQColor(image.pixelColor(x, y)) != magenta) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// A little of everything a screen draws.
void paintSample(gdeviceContext& dc)
{
    gdrawContext draw(dc);
    draw.fillBackground({0, 0, 59, 39}, true, 0x00FFFF01); // yellow: blue, green, red from the high byte
    draw.selectPen(gpenCache::getPen(gpenCache::solid, 1, rgbColour(0, 0, 255)));
    draw.drawLine(0, 20, 60, 20);
    draw.drawBezier({0, 0}, {30, 0}, {59, 39}, {30, 39});
    draw.drawFrame({5, 5, 25, 15}, gdrawContext::sunken2);
    draw.drawButton({30, 25, 58, 38}, "OK", 2);
}
}

TEST(drawContextOnQt, AHorizontalLineFrameChangesOnlyItsTwoRows)
{
    gimageContext image(120, 20, magenta);
    gdrawContext(image.dc()).drawFrame({0, 10, 100, 13}, gdrawContext::hline);
    EXPECT_EQ((std::vector<int>{11, 12}), changedRows(image.image()));

    gimageContext none(120, 20, magenta);
    gdrawContext(none.dc()).drawFrame({0, 10, 100, 13}, 0);
    gdrawContext(none.dc()).drawFrame({0, 10, 100, 13}, 10);
    EXPECT_TRUE(changedRows(none.image()).empty());
}

TEST(drawContextOnQt, TheRecordedCallsAreTheCallsTheQtContextPaints)
{
    recordingContext alone;
    paintSample(alone);
    gimageContext image(60, 40, white);
    recordingContext forwarding(&image.dc());
    paintSample(forwarding);
    // Scheme colours and text sizes are the real context's answers; the calls are the same.
    auto names = [](const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            out.push_back(c.substr(0, c.find(' ')));
        return out;
    };
    EXPECT_EQ(names(alone.calls), names(forwarding.calls));

    QImage painted = image.image();
    EXPECT_EQ(rgbColour(255, 255, 0), fromQColor(painted.pixelColor(58, 2)));
    EXPECT_EQ(rgbColour(0, 0, 255), fromQColor(painted.pixelColor(45, 20)));
}

TEST(drawContextOnQt, AButtonCaptionLeavesNoClipBehind)
{
    gimageContext image(60, 40, white);
    gdrawContext(image.dc()).drawButton({10, 10, 40, 25}, "Marche", 6);
    image.dc().fillSolidRect({0, 0, 60, 40}, rgbColour(255, 0, 0));
    EXPECT_EQ(rgbColour(255, 0, 0), fromQColor(image.image().pixelColor(2, 2)));
}

TEST(drawContextOnQt, AMaskedBitmapLetsTheTargetShowThrough)
{
    // Left column opaque red, right column transparent.
    gbitmapObject picture{2, 1, false, {rgbColour(255, 0, 0), rgbColour(0, 0, 0)}};
    gbitmapObject mask{2, 1, true, {0, 1}};
    gimageContext image(4, 1, rgbColour(0, 255, 0));
    gdrawContext(image.dc()).drawBitmap(1, 0, &picture, &mask, {0, 0, 2, 1});
    QImage out = image.image();
    EXPECT_EQ(rgbColour(0, 255, 0), fromQColor(out.pixelColor(0, 0)));
    EXPECT_EQ(rgbColour(255, 0, 0), fromQColor(out.pixelColor(1, 0)));
    EXPECT_EQ(rgbColour(0, 255, 0), fromQColor(out.pixelColor(2, 0)));
}

TEST(drawContextOnQt, InvertedRectanglesAndOddCaptionsDrawSafely)
{
    gimageContext image(60, 40, magenta);
    gdrawContext draw(image.dc());
    for (int32_t type = -1; type <= 11; ++type)
        draw.drawFrame({40, 30, 10, 5}, type);
    draw.fillBackground({50, 30, 10, 10}, false, 0);
    draw.drawButton({50, 30, 5, 5}, "A\tB & &C", 8);
    draw.drawButton({0, 0, 0, 0}, "x", 1);
    gbitmapObject picture{2, 2, false, std::vector<gcolour>(4, white)};
    // The size comes from the corners in either order; the place from the first corner.
    draw.drawBitmap(0, 0, &picture, nullptr, {2, 2, 0, 0});
    EXPECT_EQ(white, fromQColor(image.image().pixelColor(3, 3)));
}
