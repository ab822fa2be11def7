/*
 * Checks the built palette as a set of colours, then by position at sampled indexes.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/consolePalette.h"

TEST(consolePalette, HoldsTheCubeOnceInItsOrder)
{
    consolePalette palette = buildConsolePalette();
    EXPECT_EQ(216u, std::set<gcolour>(palette.begin(), palette.end()).size());
    // Multiples of 51 up to 255 give six levels a channel: 216 distinct colours on that grid are
    // the whole 6 × 6 × 6 cube.
    for (gcolour c : palette)
        EXPECT_TRUE(colourRed(c) % 51 == 0 && colourGreen(c) % 51 == 0 && colourBlue(c) % 51 == 0) << c;

    struct entry {
        size_t index;
        unsigned r, g, b;
    };
    // Groups of six follow the greys, 15 pairs of levels and 20 triples: the 35th starts at 6 + 34
    // × 6 = 210.
    const entry entries[] = {
        {0, 0, 0, 0},        {5, 255, 255, 255}, // the greys come first
        {6, 0, 0, 51},       {7, 0, 51, 51},      {8, 0, 51, 0},
        {9, 51, 51, 0},      {10, 51, 0, 0},      {11, 51, 0, 51}, // the group of levels 0 and 1
        {60, 0, 51, 102},    {61, 0, 102, 51},    {62, 51, 102, 0},
        {63, 102, 51, 0},    {64, 102, 0, 51},    {65, 51, 0, 102}, // the first three-level group, 0 1 2
        {210, 51, 102, 153}, {215, 102, 51, 153},                   // the last group, 1 2 3
    };
    for (const entry& e : entries) {
        // Tells which row failed, since the rows share one expectation.
        SCOPED_TRACE(e.index);
        EXPECT_EQ(rgbColour(e.r, e.g, e.b), palette[e.index]);
    }
}
