/*
 * Computes, in printer pixels, where an image lies on one page or on a grid of pages.
 * computePrintGeometry takes the margins off the page, sizes the image, then adds columns and rows
 * until it fits; pageOrigin shifts that one large destination for a given page.
 */
#include "ui/windows/pageLayout.h"

#include <algorithm>
#include <cstdlib>

gpageLayout currentPageLayout;
std::optional<gprinterSetup> currentPrinterSetup;

namespace {
// a × b / c rounded to the nearest, halves away from zero; 0 for a zero divisor.
int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    const int64_t product = int64_t{a} * b;
    const int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t q = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int32_t>(negative ? -q : q);
}
}

gpoint gprintGeometry::pageOrigin(int32_t page) const
{
    // Pages run left to right, then down: with 2 columns, page 3 has i = 2, so column 0 and row 1.
    const int32_t i = page - 1;
    const int32_t column = columns > 0 ? i % columns : 0;
    const int32_t row = columns > 0 ? i / columns : 0;
    return {destination.left - column * printable.width(), destination.top - row * printable.height()};
}

gprintGeometry computePrintGeometry(gsize image, gsize page, gsize printerDpi, gsize screenDpi, const gpageLayout& layout)
{
    gprintGeometry g;
    const int32_t* m = layout.printMargins;
    g.printable = {mulDiv(m[0], printerDpi.cx, 1000), mulDiv(m[1], printerDpi.cy, 1000),
                   mulDiv(page.cx - m[2], printerDpi.cx, 1000), mulDiv(page.cy - m[3], printerDpi.cy, 1000)};
    // The loops below grow by the printable width and height and would not end if these were zero.
    if (g.blank() || image.cx <= 0 || image.cy <= 0)
        return g;
    const int32_t width = g.printable.width(), height = g.printable.height();
    int32_t w, h;
    if (layout.fillPage) {
        w = std::min(mulDiv(image.cx, height, image.cy), width);
        h = std::min(mulDiv(image.cy, width, image.cx), height);
    } else {
        w = mulDiv(image.cx, printerDpi.cx * layout.scale, screenDpi.cx * 100);
        h = mulDiv(image.cy, printerDpi.cy * layout.scale, screenDpi.cy * 100);
    }
    int32_t spanWidth = width, spanHeight = height;
    // An image 1000 pixels wide at 96 dpi, printed at 600 dpi and 100 %, gives w = 6250. On a
    // printable width of 4721 that takes 2 columns, and the image is centred in their span of
    // 9442.
    for (; w > spanWidth; spanWidth += width)
        ++g.columns;
    for (; h > spanHeight; spanHeight += height)
        ++g.rows;
    const int32_t x = g.printable.left + (layout.centreHorizontally ? (spanWidth - w) / 2 : 0);
    const int32_t y = g.printable.top + (layout.centreVertically ? (spanHeight - h) / 2 : 0);
    g.destination = {x, y, x + w, y + h};
    return g;
}
