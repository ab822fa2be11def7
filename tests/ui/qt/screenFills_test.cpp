// The fills and outlines of screen figures, painted on the Qt device context.
#include <gtest/gtest.h>

#include "base/gstr.h"
#include "ui/qt/painter.h"
#include "screens/gbrush.h"
#include "screens/gdrawContext.h"
#include "screens/glineStyle.h"
#include "screens/gpatternBrushes.h"
#include "resources/bitmaps.h"
#include "support/qt/uiharness.h"

namespace {
const gcolour red = rgbColour(255, 0, 0);
const gcolour blue = rgbColour(0, 0, 255);
const gcolour white = rgbColour(255, 255, 255);

// A value that fails to parse is reported with its text, and the brush is returned all the same:
// gtest's ASSERT macros need a function returning void.
gbrush brushOf(const char* value)
{
    gbrush b;
    const char* next = nullptr;
    EXPECT_EQ(1, b.parse(value, next)) << value;
    return b;
}
}

TEST(screenFills, EveryPatternPaintsItsForegroundOnClearBitsAndItsBackgroundOnSetBits)
{
    for (uint32_t index = 0; index < patternCount; ++index) {
        gimageContext image(16, 16, white);
        {
            // The context has a block of its own so that it is destroyed before the image is read
            // back.
            gdrawContext draw(image.dc());
            const std::string value = "PATTERN, " + std::to_string(index) + ", FF-00-00, 00-00-FF";
            brushOf(value.c_str()).select(draw);
            glineStyle().select(draw); // no outline
            draw.drawRectangle({0, 0, 15, 15});
        }
        QImage painted = image.image();
        // Each byte is a row of eight pixels, its high bit leftmost. At x = 10 the mask is 0x80 >>
        // 2 = 0x20: a set bit expects blue, the value's second colour, a clear one red.
        const uint8_t* rows = patternBitmaps()[index].pattern;
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                wrong += pixelAt(painted, x, y) != ((rows[y % 8] & (0x80 >> (x % 8))) ? blue : red);
        EXPECT_EQ(0, wrong) << "pattern " << index;
    }
}

TEST(screenFills, AnOutlinedFigureKeepsItsFillInside)
{
    gimageContext image(30, 30, white);
    {
        gdrawContext draw(image.dc());
        glineStyle line;
        ASSERT_EQ(0, line.parseOnce(gstr("SOLID, 1, 00-00-FF")));
        line.select(draw);
        brushOf("COLOR, FF-00-00").select(draw);
        draw.drawRectangle({5, 5, 20, 20});
        // The line is still selected, so the ellipse keeps an outline while its inside must stay
        // the image's white.
        brushOf("EMPTY").select(draw);
        draw.drawEllipse({22, 22, 28, 28});
    }
    QImage painted = image.image();
    EXPECT_EQ(blue, pixelAt(painted, 5, 12)) << "the outline on the first column";
    EXPECT_EQ(blue, pixelAt(painted, 20, 12)) << "and on the last one: its right edge is included";
    EXPECT_EQ(red, pixelAt(painted, 12, 12));
    EXPECT_EQ(white, pixelAt(painted, 21, 12));
    EXPECT_EQ(white, pixelAt(painted, 25, 25)) << "an EMPTY fill leaves the inside as it was";
}

// Each COLOR PATTERN repeats its tile over rectangles and ellipses alike, lined up with the
// device's pixels wherever the figure and the origin are.
TEST(screenFills, EveryColourTileRepeatsOverTheFigureLinedUpWithTheDevice)
{
    for (uint32_t index = 0; index < colourTileCount; ++index) {
        const gbitmapObject* tile = findBitmap(198 + static_cast<int>(index));
        // The tile is dereferenced for the pixels below, so a missing one has to end the test
        // here.
        ASSERT_NE(nullptr, tile) << index;
        gimageContext image(60, 40, white);
        {
            gdrawContext draw(image.dc());
            const std::string value = "COLOR PATTERN, " + std::to_string(index);
            brushOf(value.c_str()).select(draw);
            glineStyle().select(draw); // no outline
            draw.drawRectangle({3, 5, 26, 30});
            // Moves the ellipse alone, the rectangle being drawn already: x 25 to 50 lands on
            // device columns 32 to 57, y 0 to 30 on rows 3 to 33.
            image.dc().setViewportOrigin(7, 3);
            draw.drawEllipse({25, 0, 50, 30});
        }
        QImage painted = image.image();
        // Pixels are tallied so that a bad tile gives one failure, not hundreds. Strays are
        // counted left of column 30 only, which the ellipse, starting at 32, does not reach.
        int wrong = 0, outside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // Indexed by device pixel, with neither the figure's corner nor the moved origin
                // subtracted: for a tile 8 wide, column 44 expects tile column 4.
                const gcolour expected = tile->at(x % tile->width, y % tile->height);
                if (x >= 3 && x <= 26 && y >= 5 && y <= 30)
                    wrong += pixelAt(painted, x, y) != expected;
                else if (x == 32 + 12 && y >= 10 && y <= 25) // down the ellipse's middle
                    wrong += pixelAt(painted, x, y) != expected;
                else if (x < 30 && pixelAt(painted, x, y) != white)
                    ++outside;
            }
        EXPECT_EQ(0, wrong) << "tile " << index;
        EXPECT_EQ(0, outside) << "tile " << index;
    }
}
