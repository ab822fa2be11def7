/*
 * Checks how window places are fitted onto the available screens and how saved sizes are scaled to
 * the current one. A fixture replaces the computer's real screens with a fixed pair for the length
 * of each test, so the expected numbers hold on any machine.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/qt/screens.h"

namespace {
// Two screens side by side: 1280 x 1024 with a panel at its bottom, and 1024 x 768 right of it.
struct twoScreens : ::testing::Test {
    void SetUp() override { setScreensOverride(&screens); }
    // The override points into this fixture, so it is cleared before the vector goes away.
    void TearDown() override { setScreensOverride(nullptr); }
    std::vector<gscreenInfo> screens{{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2304, 768}, {1280, 0, 2304, 768}}};
};
}

TEST_F(twoScreens, APlaceIsFittedOntoTheScreenItMostlyLiesOn)
{
    struct row {
        const char* name;
        grect given;
        grect fitted;
    };
    // Size is kept where it fits. A bottom of 1000 passes the usable 984 by 16, so the top goes
    // from 600 to 584; a place from 1200 to 1600 has 320 of its 400 columns on the second screen
    // and starts at 1280 there.
    const row rows[] = {
        {"inside the first screen stays", {100, 100, 900, 700}, {100, 100, 900, 700}},
        {"on the second screen stays", {1400, 50, 1800, 450}, {1400, 50, 1800, 450}},
        {"across the panel moves up", {100, 600, 900, 1000}, {100, 584, 900, 984}},
        {"mostly on the second moves onto it", {1200, 100, 1600, 500}, {1280, 100, 1680, 500}},
        {"where a third monitor was goes to the primary one", {2500, 100, 3300, 700}, {480, 100, 1280, 700}},
        {"larger than the screen shrinks to it", {-50, -50, 1500, 1200}, {0, 0, 1280, 984}},
        {"far above and left comes back", {-3000, -3000, -2500, -2600}, {0, 0, 500, 400}},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.fitted, fitOntoScreens(r.given)) << r.name;
}

TEST_F(twoScreens, ThePrimaryScreenGivesTheSizeAndSavedSizesScaleToIt)
{
    EXPECT_EQ((gsize{1280, 1024}), primaryScreenSize());
    EXPECT_EQ(125, scaleToScreen(100, 1280, 1024));
    EXPECT_EQ(1000, scaleToScreen(800, 1280, 1024));
    EXPECT_EQ(160, scaleToScreen(120, 1024, 768));
    EXPECT_EQ(-125, scaleToScreen(-100, 1280, 1024)) << "halves round away from zero on both sides";
    EXPECT_EQ(57, scaleToScreen(57, 1280, 0)) << "no saved screen: the value as it is";
}
