/*
 * Checks the axes, the scaling and the painted pixels of the calibration plot. calibrationOf
 * builds a calibration from attribute text, and showPlot opens the plot dialog on it, renders the
 * plot window to an image and passes both to the test's callback before ending the dialog. The
 * callback turns values into pixels through the plot's own xOf and yOf, so the checks follow the
 * window's size. The plot window is gone once the dialog has ended, so its positions are read
 * inside the callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "definition/gkeywordTokens.h"
#include "ui/qt/painter.h"
#include "support/qt/uiharness.h"
#include "ui/windows/plotWindow.h"

namespace {
const gcolour black = rgbColour(0, 0, 0);
const gcolour white = rgbColour(255, 255, 255);
const gcolour blue = rgbColour(0, 0, 255);
const gcolour red = rgbColour(255, 0, 0);
// The grid is drawn in the palette's disabled text colour, so the expected value is read from the
// palette and not written down.
const gcolour grey = fromQColor(harnessPalette().color(QPalette::Disabled, QPalette::Text));

// The attributes must be accepted one by one, and the closing kwEND must report the calibration as
// complete. A null smoothing leaves that attribute out.
gcalibration calibrationOf(const std::vector<const char*>& points, const char* smoothing = nullptr)
{
    gcalibration c;
    for (const char* p : points) {
        EXPECT_EQ(setter::accepted, c.parseAttribute(kwPOINT, gstr(p)));
    }
    if (smoothing) {
        EXPECT_EQ(setter::accepted, c.parseAttribute(kwSMOOTHING, gstr(smoothing)));
    }
    EXPECT_EQ(setter::complete, c.parseAttribute(kwEND, gstr("")));
    return c;
}

// Runs the plot dialog on the calibration and hands the shown dialog to the check.
void showPlot(const gcalibration& c, const std::function<void(CCalibrationPlotDialog&, const QImage&)>& check)
{
    CCalibrationPlotDialog dialog(c);
    bool shown = false;
    gdialog::setModalHook([&](gdialog& d) {
        shown = true;
        auto& plotDialog = static_cast<CCalibrationPlotDialog&>(d);
        check(plotDialog, renderWindow(plotDialog.plot));
        d.endDialog(1);
    });
    EXPECT_EQ(1, dialog.doModal());
    // The hook captures locals of this function and has to be gone before they are.
    gdialog::setModalHook(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialog.plot.exists());
}

// Blue pixels within one pixel above or below the point.
bool blueNear(const QImage& img, int x, int y) { return countColour(img, {x, y - 1, x + 1, y + 2}, blue) > 0; }
}

// With several points the ends are multiples of the step lying beyond the values: 20 to 100 gives
// 10 to 110. In this table three steps add half-step ticks, four or five add nothing, and six or
// more label every second tick. For all but the lone point the clamp range adds one axis length at
// each end: 10 - 100 = -90 and 110 + 100 = 210.
TEST(plotAxes, TheAxesFollowThePoints)
{
    struct expected {
        double min, max, step;
        int alternate, half;
    };
    struct {
        std::vector<const char*> points;
        expected across, up;
        double low, high;
    } cases[] = {
        {{}, {0, 100, 10, 1, 0}, {0, 100, 10, 1, 0}, -100, 200},
        {{"5, 7"}, {-50, 70, 10, 1, 0}, {-50, 70, 10, 1, 0}, -160, 170},
        {{"4, 20", "20, 100"}, {0, 30, 10, 0, 1}, {10, 110, 10, 1, 0}, -90, 210},
        {{"0, 0", "1000, 3"}, {-1000, 2000, 1000, 0, 1}, {-1, 4, 1, 0, 0}, -6, 9},
        {{"0.5, 10", "0.9, 12.5"}, {0.4, 1, 0.1, 1, 0}, {9, 13, 1, 0, 0}, 5, 17},
    };
    for (auto& c : cases) {
        gcalibration cal = calibrationOf(c.points);
        CPlotWindow plot;
        // The axes are worked out from the points here; no window has to be created for it.
        plot.setCalibration(&cal);
        auto same = [&](const expected& e, const CPlotWindow::axis& a, const char* which) {
            // A step of 0.1 has no exact binary form, so ends and steps are compared within a
            // tolerance.
            EXPECT_NEAR(e.min, a.minimum, 1e-9) << which << " with " << c.points.size() << " points";
            EXPECT_NEAR(e.max, a.maximum, 1e-9) << which;
            EXPECT_NEAR(e.step, a.step, 1e-12) << which;
            EXPECT_EQ(e.alternate, a.alternateLabels) << which;
            EXPECT_EQ(e.half, a.halfStep) << which;
        };
        same(c.across, plot.horizontal(), "horizontal");
        same(c.up, plot.vertical(), "vertical");
        EXPECT_NEAR(c.low, plot.clampLow(), 1e-9);
        EXPECT_NEAR(c.high, plot.clampHigh(), 1e-9);
    }
}

TEST(plotWindow, DrawsAxesGridCurveAndCrossesForAStraightLineCalibration)
{
    gcalibration cal = calibrationOf({"4, 20", "20, 100"});
    showPlot(cal, [&](CCalibrationPlotDialog& d, const QImage& img) {
        const CPlotWindow& p = d.plot;
        grect plot = p.plotArea();
        ASSERT_LT(plot.left, plot.right);
        ASSERT_LT(plot.top, plot.bottom);
        // The ends of both axes fall exactly on the edges of the area. Pixel rows count downwards,
        // so the minimum of the vertical axis is at the bottom.
        EXPECT_EQ(plot.left, p.xOf(0));
        EXPECT_EQ(plot.right, p.xOf(30));
        EXPECT_EQ(plot.bottom, p.yOf(10));
        EXPECT_EQ(plot.top, p.yOf(110));

        // The sunken edge and the window inside it.
        EXPECT_EQ(fromQColor(harnessPalette().color(QPalette::Dark)), pixelAt(img, 0, 0));
        EXPECT_EQ(white, pixelAt(img, 3, img.height() / 2));

        // The axes, from 8 pixels before the origin.
        EXPECT_EQ(black, pixelAt(img, plot.left - 8, plot.bottom));
        EXPECT_EQ(black, pixelAt(img, plot.right - 1, plot.bottom));
        EXPECT_EQ(black, pixelAt(img, plot.left, plot.bottom + 7));
        EXPECT_EQ(black, pixelAt(img, plot.left, plot.top + 1));
        // The arrows at their ends: the tips and the corners beside them.
        EXPECT_EQ(black, pixelAt(img, plot.left, plot.top - 11));
        EXPECT_EQ(white, pixelAt(img, plot.left - 3, plot.top - 11));
        EXPECT_EQ(black, pixelAt(img, plot.right + 11, plot.bottom));
        EXPECT_EQ(white, pixelAt(img, plot.right + 11, plot.bottom - 3));

        // Horizontal ticks at 10, 20, 30 with grid lines, and half steps at 5, 15, 25.
        int32_t x10 = p.xOf(10), x5 = p.xOf(5);
        EXPECT_EQ(black, pixelAt(img, x10, plot.bottom + 7));
        EXPECT_EQ(grey, pixelAt(img, x10, plot.top + 3));
        EXPECT_EQ(black, pixelAt(img, x5, plot.bottom + 4));
        EXPECT_EQ(white, pixelAt(img, x5, plot.bottom + 6)) << "a half-step tick is 5 pixels";
        // Row 0 of the area is a dot, row 1 a gap and row 2 a dot again.
        EXPECT_EQ(grey, pixelAt(img, x5, plot.top));
        EXPECT_EQ(white, pixelAt(img, x5, plot.top + 1)) << "the half-step line is dotted";
        EXPECT_EQ(grey, pixelAt(img, x5, plot.top + 2));
        // The vertical axis has no half steps: nothing between its grid lines.
        int32_t yBetween = p.yOf(75);
        // 75 is the middle between the lines at 70 and 80, where a half-step line would lie.
        EXPECT_EQ(white, pixelAt(img, plot.left + 3, yBetween));
        EXPECT_EQ(black, pixelAt(img, plot.left - 8, p.yOf(70)));
        EXPECT_EQ(grey, pixelAt(img, plot.right - 3, p.yOf(70)));

        // Every second vertical tick has a label (30, 50...), the others none (20, 40...).
        grect label30{4, p.yOf(30) - 4, plot.left - 9, p.yOf(30) + 4};
        grect label40{4, p.yOf(40) - 3, plot.left - 9, p.yOf(40) + 3};
        // Any pixel that is not white counts as part of a label, so the check does not depend on
        // the shape of the digits.
        EXPECT_GT(countOtherThan(img, label30, white), 0);
        EXPECT_EQ(0, countOtherThan(img, label40, white));
        // Every horizontal tick has a label below the axis.
        EXPECT_GT(countOtherThan(img, {p.xOf(20) - 6, plot.bottom + 9, p.xOf(20) + 6, plot.bottom + 25}, white), 0);

        // The crosses in red.
        int32_t x4 = p.xOf(4), y20 = p.yOf(20);
        // The arms of the cross are checked 5 pixels left and up but 4 right and down.
        EXPECT_EQ(red, pixelAt(img, x4 - 5, y20));
        EXPECT_EQ(red, pixelAt(img, x4 + 4, y20));
        EXPECT_EQ(red, pixelAt(img, x4, y20 - 5));
        EXPECT_EQ(red, pixelAt(img, x4, y20 + 4));
        // The curve in blue between the points, cut at the plot's edge below its minimum.
        EXPECT_TRUE(blueNear(img, (p.xOf(4) + p.xOf(20)) / 2, (p.yOf(20) + p.yOf(100)) / 2));
        // The line through the points is 5 times the raw value, so 8 gives 40.
        EXPECT_TRUE(blueNear(img, p.xOf(8), p.yOf(cal.apply(8))));
        // At a raw value of 0 the line would be at 0, below the axis minimum of 10, and must not
        // run out of the area.
        EXPECT_EQ(0, countColour(img, {0, plot.bottom + 1, img.width(), img.height()}, blue));
        EXPECT_EQ(0, countColour(img, {0, 0, plot.left, img.height()}, blue));
    });
}

// Without points both axes run from 0 to 100 and a value is expected to map to itself.
TEST(plotWindow, WithoutPointsTheCurveIsTheDiagonal)
{
    gcalibration identity = calibrationOf({});
    showPlot(identity, [&](CCalibrationPlotDialog& d, const QImage& img) {
        const CPlotWindow& p = d.plot;
        grect plot = p.plotArea();
        EXPECT_TRUE(blueNear(img, p.xOf(50), p.yOf(50)));
        EXPECT_TRUE(blueNear(img, p.xOf(90), p.yOf(90)));
        EXPECT_EQ(0, countColour(img, {0, 0, img.width(), img.height()}, red)) << "no points, no crosses";
        // Labels at 0, 20, ... 100 on both axes, none at 10, 30...
        EXPECT_GT(countOtherThan(img, {p.xOf(20) - 6, plot.bottom + 9, p.xOf(20) + 6, plot.bottom + 25}, white), 0);
        EXPECT_EQ(0, countOtherThan(img, {p.xOf(10) - 3, plot.bottom + 9, p.xOf(10) + 3, plot.bottom + 25}, white));
    });
}

// A range of zero cannot be divided into steps, so the axes spread around the single value: both
// run from -50 to 70 for the point 5, 7.
TEST(plotWindow, AnEqualMinimumAndMaximumStillGivesAPlot)
{
    gcalibration one = calibrationOf({"5, 7"});
    showPlot(one, [&](CCalibrationPlotDialog& d, const QImage& img) {
        const CPlotWindow& p = d.plot;
        int32_t x = p.xOf(5), y = p.yOf(7);
        EXPECT_EQ(red, pixelAt(img, x - 5, y));
        EXPECT_EQ(red, pixelAt(img, x, y + 4));
        EXPECT_TRUE(blueNear(img, p.xOf(-40), y)) << "a lone point's curve is flat";
        EXPECT_TRUE(blueNear(img, p.xOf(60), y));
    });
}

TEST(plotWindow, APolynomialIsDrawnColumnByColumnAndClampedWhenItRunsAway)
{
    // Five points and a degree 4 polynomial through them: it swings far beyond them.
    gcalibration wild = calibrationOf({"0, 0", "1, 100", "2, -100", "3, 100", "4, 0"}, "0, 4, NO");
    // The rest is only meaningful while the polynomial shapes the curve.
    ASSERT_EQ(1, wild.polynomialInForce());
    showPlot(wild, [&](CCalibrationPlotDialog& d, const QImage& img) {
        const CPlotWindow& p = d.plot;
        grect plot = p.plotArea();
        const auto& a = p.horizontal();
        // Columns between the points, where no cross covers the curve.
        for (double at : {0.5, 1.5, 2.5, 3.5}) {
            int32_t c = p.xOf(at);
            // The inverse of xOf: the raw value at this pixel column. The curve is steep, so
            // applying the polynomial to 0.5 itself, before it was rounded to a column, could miss
            // by more than a pixel.
            double v = a.minimum + (c - plot.left) * (a.maximum - a.minimum) / (plot.right - plot.left);
            int32_t y = p.yOf(wild.apply(v));
            // Where the polynomial leaves the area there is nothing to find in that column.
            if (y > plot.top && y < plot.bottom) {
                EXPECT_TRUE(blueNear(img, c, y)) << "column " << c;
            }
        }
        EXPECT_EQ(0, countColour(img, {0, 0, img.width(), plot.top}, blue)) << "clipped above";
        EXPECT_EQ(0, countColour(img, {0, plot.bottom + 1, img.width(), img.height()}, blue)) << "clipped below";
        // Scaled straight to pixels, 1e300 would overflow a 32-bit coordinate.
        EXPECT_EQ(p.yOf(p.clampHigh()), p.yOf(1e300)) << "values beyond the clamp range stop at its end";
        EXPECT_EQ(p.yOf(p.clampLow()), p.yOf(-1e300));
    });
}

TEST(plotWindow, ValuesBeyondWhatADoubleResolvesStillGiveAPlot)
{
    // A range that overflows, and raw values so large that a step of 10000 is lost in
    // rounding: the axes fall back or still end, and painting ends.
    struct {
        // The first range is 2e308, above the largest double, hence infinite. Near 2e20
        // neighbouring doubles lie 32768 apart, so adding 10000 gives the same number back and a
        // loop counting by such steps would not advance.
        std::vector<const char*> points;
        bool defaultAcross;
    } cases[] = {
        {{"-1e308, 0", "1e308, 1"}, true},
        {{"1e20, 5", "1e20, 6"}, false},
        {{"2e20, 0", "200000000000000065536, 1"}, false},
    };
    for (auto& c : cases) {
        gcalibration cal;
        for (const char* p : c.points)
            cal.parseAttribute(kwPOINT, gstr(p));
        cal.parseAttribute(kwEND, gstr(""));
        showPlot(cal, [&](CCalibrationPlotDialog& d, const QImage& img) {
            const CPlotWindow::axis& a = d.plot.horizontal();
            // Equal ends would make the scaling divide by zero.
            EXPECT_LT(a.minimum, a.maximum) << c.points[0];
            if (c.defaultAcross) {
                EXPECT_EQ(0, a.minimum);
                EXPECT_EQ(100, a.maximum);
            }
            EXPECT_TRUE(std::isfinite(d.plot.clampLow()) && std::isfinite(d.plot.clampHigh()));
            grect plot = d.plot.plotArea();
            EXPECT_EQ(black, pixelAt(img, plot.left, plot.bottom + 7)) << "the axes are drawn";
        });
    }
}

TEST(plotWindow, TheClassIsRegisteredOnce)
{
    // A repeated registration must not throw; the class found by name then carries exactly these
    // four style flags and no background.
    EXPECT_NO_THROW(CPlotWindow::registerClass());
    EXPECT_NO_THROW(CPlotWindow::registerClass());
    const gwindowClassInfo* info = findWindowClass("MORVIK_Plot");
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(csVRedraw | csHRedraw | csDblClks | csParentDc, info->style);
    EXPECT_FALSE(info->hasBackground);
}
