#pragma once
// How screens are printed: the application's page layout, which the page setup changes, and the
// pure geometry of a print (where the image goes on which page), which the screen view applies
// to the printer. Sizes of a page are in thousandths of an inch, as the platform's page setup
// gives them; the geometry is in printer pixels.
#include <cstdint>
#include <optional>

#include "platform/drawing.h"
#include "ui/qt/printerSetup.h"

// The page setup's option flags, as the layout keeps them.
namespace pageSetupFlag {
constexpr uint32_t margins = 0x2;                   // the layout's margins are shown
constexpr uint32_t inThousandthsOfInches = 0x4;     // the dialog's margins are in inches
constexpr uint32_t inHundredthsOfMillimetres = 0x8; // the dialog's margins are in millimetres
constexpr uint32_t units = inThousandthsOfInches | inHundredthsOfMillimetres;
constexpr uint32_t setupHook = 0x2000;
constexpr uint32_t setupTemplate = 0x8000;
constexpr uint32_t pagePaintHook = 0x40000;
}

struct gpageLayout {
    int32_t centreHorizontally = 0;
    int32_t centreVertically = 0;
    int32_t fillPage = 1;                           // the image fills one page, keeping its proportions; scale unused
    int32_t scale = 100;                            // percent
    int32_t dialogMargins[4] = {0, 0, 0, 0};        // left, top, right, bottom, as the dialog shows them
    int32_t printMargins[4] = {200, 200, 200, 200}; // left, top, right, bottom, thousandths of an inch
    uint32_t dialogFlags =
        pageSetupFlag::margins | pageSetupFlag::setupHook | pageSetupFlag::setupTemplate | pageSetupFlag::pagePaintHook;
};

// The application's layout; a print takes a copy when it starts.
extern gpageLayout currentPageLayout;
// The application's printer, paper and orientation; none until the page setup first shows,
// and prints then go to the desktop's default printer.
extern std::optional<gprinterSetup> currentPrinterSetup;

struct gprintGeometry {
    // The part of a page that is printed on; empty when the margins leave nothing, and then
    // every page stays blank.
    grect printable;
    // Where the whole image lies as if the pages formed one large sheet.
    grect destination;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t pageCount() const { return columns * rows; }
    bool blank() const { return printable.width() <= 0 || printable.height() <= 0; }
    // Where the image is drawn on page n (from 1): the destination moved by the pages before it.
    gpoint pageOrigin(int32_t page) const;
};

// image: the screen's size in pixels; page: the paper's size in thousandths of an inch;
// printerDpi and screenDpi: pixels per inch across and down. Products and quotients round to
// the nearest, halves away from zero.
gprintGeometry computePrintGeometry(gsize image, gsize page, gsize printerDpi, gsize screenDpi, const gpageLayout& layout);
