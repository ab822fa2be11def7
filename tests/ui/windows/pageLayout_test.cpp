/*
 * Checks how computePrintGeometry turns an image, a page size, two resolutions and a layout into a
 * destination rectangle and a grid of pages, and how margins that use up the page leave a single
 * blank one.
 */
#include <gtest/gtest.h>

#include "ui/windows/pageLayout.h"

namespace {
gpageLayout layoutOf(int32_t fill, int32_t scale, int32_t centre, int32_t margin = 0)
{
    gpageLayout l;
    l.fillPage = fill;
    l.scale = scale;
    l.centreHorizontally = centre;
    l.centreVertically = centre;
    for (int32_t& m : l.printMargins)
        m = margin;
    return l;
}
}

// At 100 percent, 400 screen pixels become 400 * 600 / 96 = 2500 printer pixels, which need two
// columns of 2000. Fitting instead brings the width to 2000 and the height to 1500. Margins of 500
// take 300 pixels from each side, leaving 1400 across. In the 50 percent row the spare height of
// 3000 - 941 = 2059 halves to 1029.
TEST(printGeometry, PlacesTheImageOnPagesAsTheLayoutSays)
{
    // 3333 thousandths of an inch at 600 dpi: a printable width of 2000 pixels.
    const gsize page{3333, 5000}, printer{600, 600}, screen{96, 96};
    struct row {
        const char* what;
        gsize image;
        gpageLayout layout;
        grect destination;
        int32_t columns, rows;
    } rows[] = {
        {"scale 100 from 96 to 600 dpi: two columns", {400, 300}, layoutOf(0, 100, 0), {0, 0, 2500, 1875}, 2, 1},
        {"fit to page keeps the proportions on one page", {400, 300}, layoutOf(1, 100, 0), {0, 0, 2000, 1500}, 1, 1},
        {"centring splits the spare room, halves toward zero",
         {401, 301},
         layoutOf(0, 50, 1),
         {373, 1029, 373 + 1253, 1029 + 941},
         1,
         1},
        {"centring a two-column image centres it on both pages",
         {400, 300},
         layoutOf(0, 100, 1),
         {750, 562, 750 + 2500, 562 + 1875},
         2,
         1},
        {"margins move the printable area", {400, 300}, layoutOf(1, 100, 0, 500), {300, 300, 300 + 1400, 300 + 1050}, 1, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const gprintGeometry g = computePrintGeometry(r.image, page, printer, screen, r.layout);
        EXPECT_FALSE(g.blank());
        EXPECT_EQ(r.destination, g.destination);
        EXPECT_EQ(r.columns, g.columns);
        EXPECT_EQ(r.rows, g.rows);
    }
    const gprintGeometry two = computePrintGeometry({400, 300}, page, printer, screen, layoutOf(0, 100, 0));
    EXPECT_EQ((gpoint{0, 0}), two.pageOrigin(1));
    EXPECT_EQ((gpoint{-2000, 0}), two.pageOrigin(2)) << "page 2 shows the image moved left by one width";
}

TEST(printGeometry, MarginsThatLeaveNothingGiveOneBlankPage)
{
    // The smallest margin is just enough: 1700 on both sides makes 3400, more than the page's
    // width of 3333.
    for (int32_t margin : {1700, 5000, 100000}) {
        SCOPED_TRACE(margin);
        const gprintGeometry g =
            computePrintGeometry({400, 300}, {3333, 5000}, {600, 600}, {96, 96}, layoutOf(0, 100, 1, margin));
        EXPECT_TRUE(g.blank());
        EXPECT_EQ(1, g.pageCount());
    }
}
