/*
 * Paints into small in-memory images through the device context and reads single pixels or pixel
 * counts back. A test selects pens, brushes, colours or a clip, draws, takes a copy with image()
 * and compares it; where nothing is selected, the ground is white and lines are black. Rectangles
 * are half open throughout: right and bottom lie one past the last pixel, which is where the
 * coordinates and counts in the checks come from. Selections stay in force for later calls on the
 * same context, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/qt/painter.h"
#include "ui/qt/qtlayer.h"
#include "support/qt/uiharness.h"

namespace {
const gcolour white = rgbColour(255, 255, 255);
const gcolour black = rgbColour(0, 0, 0);
const gcolour red = rgbColour(255, 0, 0);
}

TEST(deviceContext, LinesLeaveOutTheirEndPoint)
{
    gimageContext image(20, 20);
    gdeviceContext& dc = image.dc();
    dc.moveTo(2, 2);
    dc.lineTo(10, 2); // right
    dc.moveTo(2, 5);
    dc.lineTo(2, 12); // down
    dc.moveTo(15, 15);
    // Five pixels, from (15, 15) to (11, 11); the end (10, 10) stays white in this direction too.
    dc.lineTo(10, 10); // diagonal, up and left
    QImage img = image.image();
    // From x = 2 to x = 9 makes 8 pixels; the strip is one row high, so the line going down from y
    // = 5 is not counted.
    EXPECT_EQ(8, countColour(img, {0, 2, 20, 3}, black));
    EXPECT_EQ(white, pixelAt(img, 10, 2));
    EXPECT_EQ(black, pixelAt(img, 2, 11));
    EXPECT_EQ(white, pixelAt(img, 2, 12));
    EXPECT_EQ(black, pixelAt(img, 15, 15));
    EXPECT_EQ(black, pixelAt(img, 11, 11));
    EXPECT_EQ(white, pixelAt(img, 10, 10));
}

TEST(deviceContext, LinesToFarOffPointsDrawTheirVisiblePartAtOnce)
{
    gimageContext image(20, 20);
    gdeviceContext& dc = image.dc();
    // The ends lie 4,000,000,000 apart, more than an int32_t holds, so a length worked out in 32
    // bits would overflow. Stepping through every pixel would also take far too long.
    dc.moveTo(-2000000000, 3);
    dc.lineTo(2000000000, 3);
    dc.moveTo(7, 2000000000);
    dc.lineTo(7, -2000000000);
    dc.moveTo(0, 0);
    dc.lineTo(2000000000, 2000000000);
    gpenObject dotted{gpenStyle::dot, 1, red, false, {}};
    dc.selectPen(&dotted);
    // The dots are counted from the line's far start, not from the image's edge. -1500000000 is
    // even, so x = 0, 2, ... 18 are red, which makes 10. Column 7 falls in a gap and keeps its
    // black pixel at row 17, as the count of 20 for that column requires.
    dc.moveTo(-1500000000, 17);
    dc.lineTo(1500000000, 17);
    QImage img = image.image();
    EXPECT_EQ(20, countColour(img, {0, 3, 20, 4}, black));
    EXPECT_EQ(20, countColour(img, {7, 0, 8, 20}, black));
    EXPECT_EQ(black, pixelAt(img, 12, 12));
    EXPECT_EQ(10, countColour(img, {0, 17, 20, 18}, red));
}

TEST(deviceContext, DottedPensPaintEveryOtherPixel)
{
    gimageContext image(20, 5);
    gpenObject dotted{gpenStyle::dot, 1, red, false, {}};
    image.dc().selectPen(&dotted);
    image.dc().moveTo(0, 1);
    // Starts on a painted pixel: 0, 2, 4, 6 and 8 are red, the odd ones keep the white ground.
    image.dc().lineTo(10, 1);
    QImage img = image.image();
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(x % 2 == 0 ? red : white, pixelAt(img, x, 1)) << x;
}

TEST(deviceContext, SunkenEdgesAreDarkAboveAndLightBelow)
{
    gimageContext image(10, 10, rgbColour(0, 0, 255));
    grect r{0, 0, 10, 10};
    // bfAdjust moves the caller's rectangle in past the edge just drawn, one pixel a side here, so
    // further edges or contents can go inside it.
    image.dc().drawEdge(r, bdrSunkenOuter, bfRect | bfAdjust);
    EXPECT_EQ((grect{1, 1, 9, 9}), r);
    QImage img = image.image();
    // Taken from the harness palette rather than written as numbers, so the check follows the
    // scheme the tests run under.
    gcolour shadow = fromQColor(harnessPalette().color(QPalette::Dark));
    gcolour light = fromQColor(harnessPalette().color(QPalette::Light));
    EXPECT_EQ(shadow, pixelAt(img, 0, 0));
    EXPECT_EQ(shadow, pixelAt(img, 5, 0));
    EXPECT_EQ(shadow, pixelAt(img, 0, 5));
    EXPECT_EQ(light, pixelAt(img, 9, 5));
    EXPECT_EQ(light, pixelAt(img, 5, 9));
    EXPECT_EQ(light, pixelAt(img, 0, 9)) << "the bottom edge owns its corner";
    // The inside keeps its blue: only the edge is painted, not the middle.
    EXPECT_EQ(rgbColour(0, 0, 255), pixelAt(img, 5, 5));
}

TEST(deviceContext, BitmapsCopyAndCombine)
{
    // A monochrome 2 x 1 bitmap: clear then set.
    gbitmapObject mono{2, 1, true, {0, 1}};
    gimageContext image(4, 2, rgbColour(0, 255, 0));
    gdeviceContext& dc = image.dc();
    dc.setTextColour(red);
    dc.setBackgroundColour(white);
    // Copying a monochrome bitmap paints clear pixels in the text colour and set ones in the
    // background colour, so both have to be chosen before the call.
    dc.bitBlt(0, 0, 2, 1, mono, 0, 0, grasterOp::copy);

    // The mask trick: black where the image shows, white where the target shows through.
    gbitmapObject mask{2, 1, false, {black, white}};
    // Black under the mask's white pixel: the second step would otherwise change the target there.
    gbitmapObject picture{2, 1, false, {rgbColour(0, 0, 200), black}};
    // The AND has to come first. Left pixel: green AND black is black, then XOR (0, 0, 200) gives
    // the picture's colour. Right pixel: green AND white is green, and XOR black leaves it. The
    // other way round, the AND would turn the left pixel black.
    dc.bitBlt(0, 1, 2, 1, mask, 0, 0, grasterOp::sourceAnd);
    dc.bitBlt(0, 1, 2, 1, picture, 0, 0, grasterOp::sourceInvert);
    QImage img = image.image();
    EXPECT_EQ(red, pixelAt(img, 0, 0));
    EXPECT_EQ(white, pixelAt(img, 1, 0));
    EXPECT_EQ(rgbColour(0, 0, 200), pixelAt(img, 0, 1));
    EXPECT_EQ(rgbColour(0, 255, 0), pixelAt(img, 1, 1));
}

TEST(deviceContext, BitmapPartsLandPixelForPixelWithinTheBitmap)
{
    // A 7 x 5 picture whose every pixel is its own colour, and a monochrome one of the same size
    // with every third pixel set: a wrong row length or offset shows as a wrong colour.
    gbitmapObject colour{7, 5, false, {}}, mono{7, 5, true, {}};
    // Filled row by row, x running fastest, the order in which the bitmap's pixels are stored.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            colour.pixels.push_back(rgbColour(static_cast<unsigned>(30 * x), static_cast<unsigned>(40 * y), 99));
            // A row of 7 shifts the pattern by one: set at x = 0, 3, 6 in row 0 and at x = 2, 5 in
            // row 1, so neighbouring rows differ.
            mono.pixels.push_back((x + 7 * y) % 3 == 0 ? 1 : 0);
        }
    struct row {
        const char* name;
        int32_t x, y, width, height, sx, sy;
        int32_t drawnWidth, drawnHeight; // what lies within the bitmap
    };
    // The drawn size is what is left of the 7 x 5 bitmap from the source corner: from (4, 3), 7 -
    // 4 = 3 by 5 - 3 = 2. A source starting at -1 draws nothing at all, not the part that
    // overlaps.
    const row rows[] = {
        {"whole", 0, 0, 7, 5, 0, 0, 7, 5},
        {"inner part", 3, 2, 3, 2, 2, 1, 3, 2},
        {"beyond the right and bottom edges", 1, 1, 10, 10, 4, 3, 3, 2},
        {"one pixel", 9, 6, 1, 1, 6, 4, 1, 1},
        {"from outside", 0, 0, 3, 3, -1, 0, 0, 0},
        {"nothing", 0, 0, 0, 4, 0, 0, 0, 0},
    };
    // Its blue of 3 occurs in neither the picture, where blue is 99, nor the two text colours, so
    // an untouched pixel can be told from a painted one.
    const gcolour ground = rgbColour(1, 2, 3);
    for (const row& r : rows) {
        for (const gbitmapObject* bitmap : {&colour, &mono}) {
            SCOPED_TRACE(std::string(r.name) + (bitmap->monochrome ? ", monochrome" : ", colour"));
            gimageContext image(12, 8, ground);
            image.dc().setTextColour(red);
            image.dc().setBackgroundColour(white);
            image.dc().bitBlt(r.x, r.y, r.width, r.height, *bitmap, r.sx, r.sy, grasterOp::copy);
            const QImage img = image.image();
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 12; ++x) {
                    // The whole image is compared, so a pixel painted outside the expected part
                    // fails as well as a missing one.
                    const bool inside = x >= r.x && x < r.x + r.drawnWidth && y >= r.y && y < r.y + r.drawnHeight;
                    gcolour wanted = ground;
                    if (inside) {
                        // Maps the target pixel back to its source: for "one pixel", (9, 6) reads
                        // (6 + 9 - 9, 4 + 6 - 6) = (6, 4), the bitmap's last pixel.
                        const gcolour c = bitmap->at(r.sx + x - r.x, r.sy + y - r.y);
                        wanted = bitmap->monochrome ? (c ? white : red) : c;
                    }
                    // An ASSERT, so that one wrong offset reports its first pixel instead of up to
                    // 96 of them.
                    ASSERT_EQ(wanted, pixelAt(img, x, y)) << x << "," << y;
                }
        }
    }
}

TEST(deviceContext, TextMeasuresAndAlignsInItsRectangle)
{
    gimageContext image(100, 30);
    gdeviceContext& dc = image.dc();
    grect need{5, 5, 5, 5};
    // With dtCalcRect the empty rectangle is widened to the size the text needs; the height is
    // also the return value and has to agree with the metrics and textExtent.
    int32_t h = dc.drawText("Bogus", 5, need, dtCalcRect | dtSingleLine | dtNoPrefix);
    EXPECT_GT(need.width(), 10);
    EXPECT_EQ(h, need.height());
    EXPECT_EQ(dc.textMetrics().height, h);
    EXPECT_EQ((gsize{need.width(), need.height()}), dc.textExtent("Bogus", 5));

    dc.setBackgroundMode(gbackgroundMode::transparent);
    grect box{0, 0, 100, 30};
    dc.drawText("Bogus", 5, box, dtRight | dtSingleLine | dtNoClip);
    QImage img = image.image();
    // One pixel of slack on the left allows for a glyph reaching slightly outside its measured
    // width. With dtNoClip, text placed too far left would show here.
    EXPECT_EQ(0, countOtherThan(img, {0, 0, 100 - need.width() - 1, 30}, white));
    EXPECT_GT(countOtherThan(img, {100 - need.width(), 0, 100, 30}, white), 0);
}

// A font object's Qt font is made once for its value and then handed out again: every value text
// of a screen selects its font at every draw, and making one measures a probe font. A new default
// GUI font makes them afresh.
TEST(deviceContext, AFontIsMadeOnceForItsValue)
{
    gfontObject bold;
    bold.face = "DejaVu Sans";
    bold.height = 16;
    bold.weight = 700;
    const gfontObject sameValue = bold;
    gfontObject italic = bold;
    italic.italic = true;
    const QFont made = toQFont(&bold);
    // isCopyOf is true only for fonts sharing the same data, so this tells a font handed out again
    // from one made afresh with equal settings.
    EXPECT_TRUE(toQFont(&sameValue).isCopyOf(made)) << "another object of the same value";
    EXPECT_FALSE(toQFont(&italic).isCopyOf(made));
    EXPECT_TRUE(toQFont(&italic).italic());
    EXPECT_TRUE(made.bold());

    // Carries no face or height of its own: its size has to follow whatever default font is in
    // force at the time of the call.
    gfontObject desktopFace;
    desktopFace.defaultGui = true;
    const QFont desktop = gqtLayer::defaultGuiFont();
    QFont larger = desktop;
    larger.setPixelSize(desktop.pixelSize() + 5);
    gqtLayer::setDefaultGuiFont(larger);
    EXPECT_EQ(larger.pixelSize(), toQFont(&desktopFace).pixelSize());
    // The default font is shared by the whole program, so it is put back for the tests that
    // follow; the check after it shows that the font follows this change too.
    gqtLayer::setDefaultGuiFont(desktop);
    EXPECT_EQ(desktop.pixelSize(), toQFont(&desktopFace).pixelSize());
}

TEST(deviceContext, OpaqueTextFillsItsRectangleAndClipsToIt)
{
    gimageContext image(60, 20);
    gdeviceContext& dc = image.dc();
    dc.setBackgroundColour(rgbColour(200, 200, 0));
    grect r{10, 2, 30, 18};
    // Ten capital Ws starting at x = 12 are far wider than the 18 pixels left to the rectangle's
    // edge, so without the clip they would run past x = 30.
    dc.extTextOut(12, 4, etoOpaque | etoClipped, &r, "WWWWWWWWWW", 10);
    QImage img = image.image();
    EXPECT_EQ(rgbColour(200, 200, 0), pixelAt(img, 10, 2));
    EXPECT_EQ(rgbColour(200, 200, 0), pixelAt(img, 29, 17));
    EXPECT_EQ(0, countOtherThan(img, {30, 0, 60, 20}, white)) << "nothing beyond the clip";
}

TEST(deviceContext, ClipsLimitDrawingUntilRemoved)
{
    gimageContext image(20, 20);
    gdeviceContext& dc = image.dc();
    // The clip lets through 5 x 5 = 25 pixels of the red fill that covers the whole image.
    dc.intersectClipRect({5, 5, 10, 10});
    EXPECT_EQ((grect{5, 5, 10, 10}), dc.clipBox());
    dc.fillSolidRect({0, 0, 20, 20}, red);
    dc.selectClipRegion(nullptr);
    // Lies wholly outside the former clip, so its 4 pixels appear only if the clip is gone; it
    // does not touch the red square, whose count stays 25.
    dc.fillSolidRect({0, 0, 2, 2}, black);
    QImage img = image.image();
    EXPECT_EQ(25, countColour(img, {0, 0, 20, 20}, red));
    EXPECT_EQ(4, countColour(img, {0, 0, 20, 20}, black));
}

TEST(deviceContext, ShapesAreOutlinedWithThePenAndFilledWithTheBrush)
{
    gimageContext image(30, 30);
    gdeviceContext& dc = image.dc();
    gpenObject pen{gpenStyle::solid, 1, red, false, {}};
    gbrushObject fill{gbrushKind::solid, rgbColour(0, 0, 255), {}};
    dc.selectPen(&pen);
    dc.selectBrush(&fill);
    // Right and bottom are excluded, so the outline runs along 2 and 11, and the brush fills what
    // lies between.
    dc.rectangle({2, 2, 12, 12});
    gpoint zigzag[] = {{20, 2}, {25, 2}, {25, 7}};
    // Like lineTo, the polyline leaves out its last point: the checked pixels are (24, 2), just
    // before the corner, and (25, 6), just before the end at (25, 7).
    dc.polyline(zigzag, 3);
    QImage img = image.image();
    EXPECT_EQ(red, pixelAt(img, 2, 2));
    EXPECT_EQ(red, pixelAt(img, 11, 11)) << "the outline is inside the rectangle";
    EXPECT_EQ(white, pixelAt(img, 12, 12));
    EXPECT_EQ(rgbColour(0, 0, 255), pixelAt(img, 6, 6));
    EXPECT_EQ(red, pixelAt(img, 24, 2));
    EXPECT_EQ(red, pixelAt(img, 25, 6));

    gimageContext round(30, 30);
    round.dc().selectPen(&pen);
    round.dc().selectBrush(&fill);
    // Touches the sides of a 30 x 20 box in a 30 x 30 image: (15, 10) is its centre, and (15, 25)
    // lies below it.
    round.dc().ellipse({0, 0, 30, 20});
    QImage e = round.image();
    EXPECT_EQ(rgbColour(0, 0, 255), pixelAt(e, 15, 10));
    EXPECT_EQ(white, pixelAt(e, 1, 1)) << "the corners stay outside";
    EXPECT_EQ(white, pixelAt(e, 15, 25));
}

TEST(deviceContext, PatternBrushesPaintWithTheTextAndBackgroundColours)
{
    gimageContext image(16, 2);
    gdeviceContext& dc = image.dc();
    // One byte a row, the high bit leftmost: 0xaa starts with a set bit and 0x55 with a clear one,
    // so (0, 0) is black and (0, 1) below it red.
    gbrushObject checks{gbrushKind::pattern, 0, {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
    dc.setTextColour(red);
    dc.setBackgroundColour(black);
    dc.fillRect({0, 0, 16, 2}, checks);
    QImage img = image.image();
    EXPECT_EQ(black, pixelAt(img, 0, 0)) << "a set bit takes the background colour";
    EXPECT_EQ(red, pixelAt(img, 1, 0));
    EXPECT_EQ(red, pixelAt(img, 0, 1));
    EXPECT_EQ(black, pixelAt(img, 8, 0)) << "the pattern repeats every 8 pixels";
}
