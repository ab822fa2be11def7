/*
 * Checks the drawing context by the calls it makes: a recordingContext takes the place of the
 * device and notes the calls as text, which the tests compare in order. A gdrawContext wraps the
 * recorder, and its end puts back what was selected before, so restored state is checked after the
 * context's scope has closed. Rectangles come in with inclusive right and bottom edges and go out
 * with exclusive ones, so 0,0,49,19 is expected as 0,0,50,20.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/gdrawContext.h"
#include "support/recordingContext.h"

namespace {
using lines = std::vector<std::string>;
}

TEST(gdrawContext, TheFirstSelectionOfEachKindIsPutBackAtTheEnd)
{
    recordingContext dc;
    const gpenObject* original = dc.pen;
    const gfontObject* originalFont = dc.font;
    gpenObject a, b;
    gfontObject f;
    {
        // The inner scope matters: the destructor does the restoring, so the last two checks hold
        // only once draw is gone.
        gdrawContext draw(dc);
        draw.selectPen(&a);
        draw.selectPen(&b);
        draw.selectFont(&f, rgbColour(1, 2, 3), dtRight);
        EXPECT_EQ(&b, dc.pen);
        EXPECT_EQ(dtRight, draw.textFormat());
        // The second selectPen must not overwrite the saved pen; otherwise the destructor would
        // put back a instead of the original.
        EXPECT_EQ(original, draw.savedPen);
    }
    EXPECT_EQ(original, dc.pen);
    EXPECT_EQ(originalFont, dc.font);
}

TEST(gdrawContext, SelectionsSetTheModesAndColoursTheyCarry)
{
    recordingContext dc;
    gdrawContext draw(dc);
    gpenObject pen;
    gbrushObject brush;
    draw.selectPen(&pen);
    draw.selectBrush(&brush, rgbColour(255, 0, 0), rgbColour(0, 0, 255));
    // Selecting a pen also makes the background transparent, and selecting a brush also sets the
    // background and text colours, in this order.
    EXPECT_EQ((lines{"selectPen", "setBackgroundMode transparent", "selectBrush", "setBackgroundColour FF0000",
                     "setTextColour 0000FF"}),
              dc.calls);
}

TEST(gdrawContext, VisibilityCountsTheInclusiveRightAndBottomEdges)
{
    recordingContext dc;
    // Without an area nothing is clipped away, so a far-off rectangle counts as visible.
    EXPECT_TRUE(gdrawContext(dc).isVisible({1000, 1000, 1010, 1010}));
    // The region excludes its right and bottom edges: it covers pixels 10 to 19 both ways. That is
    // why a rectangle starting at 19 is visible and one starting at 20 is not.
    gregion area({10, 10, 20, 20});
    gdrawContext draw(dc, &area);
    EXPECT_TRUE(draw.isVisible({0, 0, 10, 10})); // touches only by its last pixel
    EXPECT_FALSE(draw.isVisible({0, 0, 9, 9}));
    EXPECT_TRUE(draw.isVisible({19, 19, 30, 30}));
    EXPECT_FALSE(draw.isVisible({20, 0, 30, 30}));
}

TEST(gdrawContext, LinesAndCurves)
{
    recordingContext dc;
    gdrawContext draw(dc);
    draw.drawLine(1, 2, 3, 4);
    // The third argument is the end of the curve and the fourth its second control point.
    // polyBezierTo wants the end last, so the two change places in the recorded call.
    draw.drawBezier({0, 0}, {10, 0}, {20, 10}, {20, 0});
    EXPECT_EQ((lines{"moveTo 1,2", "lineTo 3,4", "moveTo 0,0", "polyBezierTo 10,0 20,0 20,10"}), dc.calls);
}

TEST(gdrawContext, BackgroundFillsTakeTheScreenColourOnlyWhenOneIsGiven)
{
    struct row {
        const char* name;
        bool useScreenColour;
        uint32_t word;
        std::string expected;
    };
    // The first two words differ only in the low byte: 01 marks the upper three bytes as a colour
    // to use, 00 falls back to the window colour. Without useScreenColour the word is ignored even
    // when it carries a colour.
    const row rows[] = {
        {"given colour", true, 0x11223301, "fillRect 0,0,11,6 2112233"},
        {"no colour given: the window colour", true, 0x11223300, "fillRect 0,0,11,6 000005"},
        {"not the screen's: the dialog face", false, 0x11223301, "fillRect 0,0,11,6 00000F"},
    };
    for (const row& r : rows) {
        recordingContext dc;
        gdrawContext(dc).fillBackground({0, 0, 10, 5}, r.useScreenColour, r.word);
        ASSERT_EQ(1u, dc.calls.size()) << r.name;
        EXPECT_EQ(r.expected, dc.calls[0]) << r.name;
    }
}

TEST(gdrawContext, AButtonWithoutCaptionLeavesTheClipAlone)
{
    recordingContext dc;
    gdrawContext(dc).drawButton({0, 0, 49, 19}, "", 0);
    EXPECT_EQ((lines{"drawFrameControl 0,0,50,20 4 002010"}), dc.calls);
    EXPECT_FALSE(dc.hasClip);
}

TEST(gdrawContext, AButtonCaptionIsCentredAndEndsWithoutAClip)
{
    recordingContext dc;
    // The frame takes 2 pixels on each side, leaving the face 2,2 to 48,28 to which the caption is
    // clipped.
    gdrawContext(dc).drawButton({0, 0, 49, 29}, "OK", 2);
    ASSERT_EQ(9u, dc.calls.size());
    EXPECT_EQ("intersectClipRect 2,2,48,28", dc.calls[1]);
    // The first drawText measures the caption from the top of the face; only the second, moved
    // down by the height found, places it.
    EXPECT_EQ("drawText \"OK\" 2,2,48,28 000C51", dc.calls[5]);
    // The face is 26 high and the caption 10: its top goes to (2 + 28 - 10) / 2.
    EXPECT_EQ("drawText \"OK\" 2,10,48,28 000851", dc.calls[6]);
    EXPECT_EQ("selectClipRegion none", dc.calls.back());
    EXPECT_FALSE(dc.hasClip);
}

TEST(gdrawContext, ACaptionTallerThanTheFaceStartsAboveIt)
{
    recordingContext dc;
    // Three lines of 10 make the 30. The top may go negative, so the overhang is shared between
    // both ends.
    gdrawContext(dc).drawButton({0, 0, 49, 13}, "a\nb\nc", 5);
    // Face 2..12, text 30 high: top (2 + 12 - 30) / 2 = -8.
    EXPECT_EQ("drawText \"a\nb\nc\" 2,-8,48,12 000851", dc.calls[6]);
}

TEST(gdrawContext, BitmapsWithAndWithoutMask)
{
    gbitmapObject image{4, 3, false, std::vector<gcolour>(12)};
    gbitmapObject mask{4, 3, true, std::vector<gcolour>(12)};
    recordingContext plain, masked;
    // Only the left and top of the rectangle count, added to the origin: 10 + 5 and 20 + 7. The
    // size comes from the bitmap, 4 by 3, even though this rectangle is inverted.
    gdrawContext(plain).drawBitmap(10, 20, &image, nullptr, {5, 7, 1, 4});
    gdrawContext(masked).drawBitmap(10, 20, &image, &mask, {1, 1, 5, 4});
    EXPECT_EQ((lines{"bitBlt 15,27 4x3 from 0,0 copy"}), plain.calls);
    // The masked picture takes two copies to the same place. They do not commute, so the AND has
    // to come before the invert.
    EXPECT_EQ((lines{"bitBlt 11,21 4x3 from 0,0 and", "bitBlt 11,21 4x3 from 0,0 invert"}), masked.calls);
}

TEST(gdrawContext, FramesByType)
{
    struct row {
        int32_t type;
        lines expected;
    };
    // Types 0 and 10 lie outside the known frames and draw nothing. The lines are 2 pixels thick
    // about the middle of the exclusive bounds: (10 + 14) / 2 = 12 gives 11 to 13, and (0 + 101) /
    // 2 = 50 gives 49 to 51.
    const row rows[] = {
        {0, {}},
        {10, {}},
        {gdrawContext::hline, {"drawEdge 0,11,101,13 2 00000F"}},
        {gdrawContext::vline, {"drawEdge 49,10,51,14 2 00000F"}},
        {gdrawContext::etchedRectangle, {"drawEdge 0,10,101,14 6 00000F"}},
        {gdrawContext::sunken3,
         {"setBackgroundColour 000005", "extTextOut 0,10 2 0,10,101,14 \"\"", "setBackgroundColour FFFFFF",
          "drawEdge 0,10,101,14 10 00000F"}},
        {gdrawContext::dialogFrame,
         {"setBackgroundColour 00000F", "extTextOut 0,10 2 0,10,101,14 \"\"", "setBackgroundColour FFFFFF"}},
    };
    for (const row& r : rows) {
        recordingContext dc;
        gdrawContext(dc).drawFrame({0, 10, 100, 13}, r.type);
        EXPECT_EQ(r.expected, dc.calls) << "type " << r.type;
    }
}
