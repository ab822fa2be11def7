#include "ui/windows/plotWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/locale.h"
#include "ui/qt/painter.h"
#include "resources/bitmaps.h"
#include "resources/dialogs.h"

const char CPlotWindow::className[] = "MORVIK_Plot";

namespace {
// The width of a sunken window edge.
constexpr int32_t edge = 2;
// Tick marks reach this far out of the axis; half-step marks are shorter.
constexpr int32_t tickLength = 8;
constexpr int32_t halfTickLength = 5;
// Half the width of the cross that marks a calibration point.
constexpr int32_t crossArm = 5;
constexpr uint32_t labelFlags = dtSingleLine | dtNoClip | dtNoPrefix;
constexpr gcolour curveColour = rgbColour(0, 0, 255);
constexpr gcolour pointColour = rgbColour(255, 0, 0);

// An axis has a dozen ticks or two; this many only on values beyond what a double resolves.
constexpr int32_t mostTicks = 100;

// Calls tick(k, v) for each tick after the minimum: v = minimum + k x step, up to the maximum.
template <class F>
void forEachTick(const CPlotWindow::axis& a, F tick)
{
    for (int32_t k = 1; k <= mostTicks; ++k) {
        double v = a.minimum + k * a.step;
        // A tick that rounding puts a hair above the axis's end is still its last tick.
        if (v > a.maximum + a.step * 1e-9)
            break;
        tick(k, v);
    }
}

// With alternate labels only the even ticks (2 x step, 4 x step... from the minimum) have one.
bool hasLabel(const CPlotWindow::axis& a, int32_t k) { return !a.alternateLabels || k % 2 == 0; }

// An axis that the values cannot give (beyond what a double holds, or a range that rounding
// loses) runs from 0 to 100 by 10 as without points.
bool usable(const CPlotWindow::axis& a)
{
    return std::isfinite(a.minimum) && std::isfinite(a.maximum) && std::isfinite(a.step) && a.step > 0 && a.maximum > a.minimum &&
           (a.maximum - a.minimum) / a.step < mostTicks;
}
const CPlotWindow::axis defaultAxis{0, 100, 10, 1, 0};

// Rounds and keeps far-off values (a curve that runs away) within what a pixel coordinate holds.
int32_t pixel(double v)
{
    double r = std::floor(v + 0.5);
    if (!(r > -1e8))
        return -100000000;
    if (r > 1e8)
        return 100000000;
    return static_cast<int32_t>(r);
}

void chooseTicks(CPlotWindow::axis& a)
{
    int32_t n = static_cast<int32_t>(std::floor((a.maximum - a.minimum) / a.step + 0.1));
    switch (n) {
    case 1:
        a.step /= 10;
        a.alternateLabels = 1;
        break;
    case 2:
    case 3:
        a.halfStep = 1;
        a.alternateLabels = 0;
        break;
    case 4:
    case 5: a.alternateLabels = 0; break;
    case 6:
    case 8:
    case 10: a.alternateLabels = 1; break;
    case 7:
    case 9:
    case 11:
        a.maximum += a.step;
        a.alternateLabels = 1;
        break;
    default: a.alternateLabels = 0; break;
    }
}

// The step is the power of 10 below the values' range (10 for a single value, which is
// first widened on both sides); the ends are rounded outwards to whole steps with a margin.
void spanValues(CPlotWindow::axis& a, double lowest, double highest, double widen, double margin)
{
    if (lowest == highest) {
        lowest -= widen;
        highest += widen;
        a.step = 10;
    } else {
        a.step = std::pow(10.0, std::floor(std::log10(highest - lowest)));
    }
    a.minimum = std::floor(lowest / a.step - margin) * a.step;
    a.maximum = std::ceil(highest / a.step + margin) * a.step;
}

const gdialogTemplate& plotDialogTemplate()
{
    const gdialogTemplate* t = findDialogTemplate(292);
    if (!t)
        throw gresourceException("dialog template 292 is missing");
    return *t;
}
}

CPlotWindow::CPlotWindow()
{
    labelFont.defaultGui = true;
    labelFont.weight = 400;
    titleFont.defaultGui = true;
    titleFont.weight = 700;
}

CPlotWindow::~CPlotWindow() = default;

void CPlotWindow::registerClass()
{
    if (findWindowClass(className))
        return;
    gwindowClassInfo info;
    info.name = className;
    info.style = csVRedraw | csHRedraw | csDblClks | csParentDc;
    registerWindowClass(info);
}

void CPlotWindow::setCalibration(const gcalibration* c)
{
    calibration = c;
    across = axis();
    up = axis();
    const gregisterCalibrationPoint* first = c ? c->points.first : nullptr;
    if (!first) {
        across = defaultAxis;
        up = defaultAxis;
        low = -100;
        high = 200;
        return;
    }
    double rawMin = first->raw(), rawMax = first->raw();
    double calMin = first->calibrated, calMax = first->calibrated;
    for (const gregisterCalibrationPoint* p = first; p; p = p->next) {
        rawMin = std::min(rawMin, p->raw());
        rawMax = std::max(rawMax, p->raw());
        calMin = std::min(calMin, p->calibrated);
        calMax = std::max(calMax, p->calibrated);
    }
    spanValues(across, rawMin, rawMax, 49, 0.1);
    spanValues(up, calMin, calMax, 45, 0.5);
    double d = up.maximum - up.minimum;
    low = up.minimum - d;
    high = up.maximum + d;
    if (!usable(across))
        across = defaultAxis;
    else
        chooseTicks(across);
    if (!usable(up) || !std::isfinite(low) || !std::isfinite(high)) {
        up = defaultAxis;
        low = -100;
        high = 200;
    } else {
        chooseTicks(up);
    }
}

int32_t CPlotWindow::xOf(double raw) const
{
    return plot.left + pixel((plot.right - plot.left) * (raw - across.minimum) / (across.maximum - across.minimum));
}

int32_t CPlotWindow::yOf(double calibrated) const
{
    double v = calibrated;
    if (v < low || std::isnan(v))
        v = low;
    else if (v > high)
        v = high;
    return plot.bottom + pixel((plot.top - plot.bottom) * (v - up.minimum) / (up.maximum - up.minimum));
}

gstr CPlotWindow::labelOf(double value, double step)
{
    // A tick reached by adding steps may miss zero by a rounding error; it is zero.
    if (std::fabs(value) < std::fabs(step) * 1e-6)
        value = 0;
    return gstr(formatUserNumber("%G", value).c_str());
}

void CPlotWindow::measureLabels(gdeviceContext& dc, const axis& a, gsize& size) const
{
    auto measure = [&](double v) {
        gstr text = labelOf(v, a.step);
        grect r{0, 0, 0, 0};
        dc.drawText(text.c_str(), text.length, r, dtSingleLine | dtNoClip | dtNoPrefix | dtCalcRect);
        size.cx = std::max(size.cx, r.width());
        size.cy = std::max(size.cy, r.height());
    };
    size = {0, 0};
    measure(a.minimum);
    forEachTick(a, [&](int32_t k, double v) {
        if (hasLabel(a, k))
            measure(v);
    });
}

void CPlotWindow::PreSubclassWindow() { layout(); }

int CPlotWindow::OnCreate()
{
    layout();
    return 0;
}

void CPlotWindow::layout()
{
    if (laidOut)
        return;
    laidOut = true;
    grect units = mapDialogRect({3, 3, 1, 1});
    int32_t m3x = units.left, m3y = units.top, m1x = units.right, m1y = units.bottom;
    grect content = clientRect();
    content.inflate(-(m3x + edge), -(m3y + edge));

    gimageContext measureImage(1, 1);
    gdeviceContext& dc = measureImage.dc();
    uint32_t measuring = dtSingleLine | dtNoClip | dtNoPrefix | dtCalcRect;

    verticalTitle.loadString(33000);
    horizontalTitle.loadString(33001);
    dc.selectFont(&titleFont);
    verticalTitleRect = {content.left, content.top, content.left, content.top};
    dc.drawText(verticalTitle.c_str(), verticalTitle.length, verticalTitleRect, measuring);

    dc.selectFont(&labelFont);
    measureLabels(dc, up, verticalLabel);
    measureLabels(dc, across, horizontalLabel);

    upArrow = findBitmap(291);
    rightArrow = findBitmap(292);
    gsize upSize = upArrow ? gsize{upArrow->width, upArrow->height} : gsize{};
    gsize rightSize = rightArrow ? gsize{rightArrow->width, rightArrow->height} : gsize{};

    upArrowAt.y = verticalTitleRect.bottom + m1y;
    plot.top = upArrowAt.y + upSize.cy - 1;

    plot.left = verticalLabel.cx + m1x + content.left + tickLength;
    if (plot.left < horizontalLabel.cx / 2)
        plot.left = horizontalLabel.cx / 2;
    if (plot.left < (verticalTitleRect.left + verticalTitleRect.right) / 2)
        plot.left = (verticalTitleRect.left + verticalTitleRect.right) / 2;
    verticalTitleRect.right = 2 * plot.left - verticalTitleRect.left;

    verticalLabelLeft = plot.left - tickLength - verticalLabel.cx - m1x;
    upArrowAt.x = plot.left - upSize.cx / 2;

    plot.right = content.right - rightSize.cx;
    if (content.right - horizontalLabel.cx / 2 < plot.left)
        plot.left = content.right - horizontalLabel.cx / 2;

    dc.selectFont(&titleFont);
    grect measured{0, 0, 0, 0};
    dc.drawText(horizontalTitle.c_str(), horizontalTitle.length, measured, measuring);
    horizontalTitleRect = {plot.left, content.bottom - measured.height(), plot.right, content.bottom};

    plot.bottom = horizontalTitleRect.top - horizontalLabel.cy - m1y - tickLength;
    rightArrowAt = {plot.right, plot.bottom - rightSize.cy / 2};
    horizontalLabelTop = horizontalTitleRect.top - horizontalLabel.cy;
}

void CPlotWindow::OnPaint(gdeviceContext& dc, const grect&)
{
    plotPens pens{{gpenStyle::solid, 1, dc.systemColour(gsystemColour::windowText), false, {}},
                  {gpenStyle::solid, 1, dc.systemColour(gsystemColour::grayText), false, {}},
                  {gpenStyle::dot, 1, dc.systemColour(gsystemColour::grayText), false, {}}};
    gcolour oldText = dc.setTextColour(dc.systemColour(gsystemColour::windowText));
    gcolour oldBack = dc.setBackgroundColour(dc.systemColour(gsystemColour::window));
    const gfontObject* oldFont = dc.selectFont(&titleFont);
    const gpenObject* oldPen = dc.selectPen(&pens.axis);

    drawBackgroundAndTitles(dc);
    drawAxes(dc, pens);
    drawVerticalScale(dc, pens);
    drawHorizontalScale(dc, pens);
    // Without a calibration there is nothing to draw but the grid.
    if (calibration) {
        drawCurve(dc);
        drawPoints(dc);
    }

    dc.selectPen(oldPen);
    dc.selectFont(oldFont);
    dc.setTextColour(oldText);
    dc.setBackgroundColour(oldBack);
}

void CPlotWindow::drawBackgroundAndTitles(gdeviceContext& dc)
{
    grect inside = clientRect();
    dc.drawEdge(inside, edgeSunken, bfRect);
    inside.inflate(-edge, -edge);
    dc.fillSystemRect(inside, gsystemColour::window);

    dc.selectFont(&titleFont);
    uint32_t centred = dtCenter | dtSingleLine | dtNoClip | dtNoPrefix;
    grect r = verticalTitleRect;
    dc.drawText(verticalTitle.c_str(), verticalTitle.length, r, centred);
    r = horizontalTitleRect;
    dc.drawText(horizontalTitle.c_str(), horizontalTitle.length, r, centred);
}

// The two axes run a tick's length past the point where they meet; the arrows end them.
void CPlotWindow::drawAxes(gdeviceContext& dc, const plotPens& pens)
{
    dc.selectPen(&pens.axis);
    dc.moveTo(plot.left - tickLength, plot.bottom);
    dc.lineTo(plot.right, plot.bottom);
    dc.moveTo(plot.left, plot.bottom + tickLength);
    dc.lineTo(plot.left, plot.top);

    if (upArrow)
        dc.bitBlt(upArrowAt.x, upArrowAt.y, upArrow->width, upArrow->height, *upArrow, 0, 0, grasterOp::copy);
    if (rightArrow)
        dc.bitBlt(rightArrowAt.x, rightArrowAt.y, rightArrow->width, rightArrow->height, *rightArrow, 0, 0, grasterOp::copy);
}

void CPlotWindow::drawVerticalLabel(gdeviceContext& dc, double value, int32_t y)
{
    gstr text = labelOf(value, up.step);
    int32_t top = y - verticalLabel.cy / 2;
    grect box{verticalLabelLeft, top, verticalLabelLeft + verticalLabel.cx, top + verticalLabel.cy};
    dc.drawText(text.c_str(), text.length, box, labelFlags | dtRight);
}

void CPlotWindow::drawHorizontalLabel(gdeviceContext& dc, double value, int32_t x)
{
    gstr text = labelOf(value, across.step);
    int32_t left = x - horizontalLabel.cx / 2;
    grect box{left, horizontalLabelTop, left + horizontalLabel.cx, horizontalLabelTop + horizontalLabel.cy};
    dc.drawText(text.c_str(), text.length, box, labelFlags | dtCenter);
}

// Each tick of the calibrated axis: its mark, its grid line across the plot, its label, and
// with half steps a shorter mark and a dotted line halfway below it.
void CPlotWindow::drawVerticalScale(gdeviceContext& dc, const plotPens& pens)
{
    dc.selectFont(&labelFont);
    drawVerticalLabel(dc, up.minimum, plot.bottom);
    forEachTick(up, [&](int32_t k, double v) {
        int32_t y = yOf(v);
        dc.selectPen(&pens.axis);
        dc.moveTo(plot.left - tickLength, y);
        dc.lineTo(plot.left, y);
        if (up.halfStep) {
            int32_t half = yOf(v - up.step / 2);
            dc.moveTo(plot.left - halfTickLength, half);
            dc.lineTo(plot.left, half);
            dc.selectPen(&pens.halfGrid);
            dc.moveTo(plot.right, half);
            dc.lineTo(plot.left, half);
        }
        dc.selectPen(&pens.grid);
        dc.moveTo(plot.right, y);
        dc.lineTo(plot.left, y);
        if (hasLabel(up, k))
            drawVerticalLabel(dc, v, y);
    });
}

void CPlotWindow::drawHorizontalScale(gdeviceContext& dc, const plotPens& pens)
{
    dc.selectFont(&labelFont);
    drawHorizontalLabel(dc, across.minimum, plot.left);
    forEachTick(across, [&](int32_t k, double v) {
        int32_t x = xOf(v);
        dc.selectPen(&pens.axis);
        dc.moveTo(x, plot.bottom + tickLength);
        dc.lineTo(x, plot.bottom);
        if (across.halfStep) {
            int32_t half = xOf(v - across.step / 2);
            dc.moveTo(half, plot.bottom + halfTickLength);
            dc.lineTo(half, plot.bottom);
            dc.selectPen(&pens.halfGrid);
            dc.moveTo(half, plot.top);
            dc.lineTo(half, plot.bottom);
        }
        dc.selectPen(&pens.grid);
        dc.moveTo(x, plot.top);
        dc.lineTo(x, plot.bottom);
        if (hasLabel(across, k))
            drawHorizontalLabel(dc, v, x);
    });
}

// Line segments join the points, from the left edge to the right one; a polynomial is traced
// one pixel column at a time. Both stay inside the plot area.
void CPlotWindow::drawCurve(gdeviceContext& dc)
{
    gpenObject curvePen{gpenStyle::solid, 1, curveColour, true, {}};
    dc.selectPen(&curvePen);
    dc.intersectClipRect({plot.left, plot.top, plot.right + 1, plot.bottom + 1});
    dc.moveTo(plot.left, yOf(calibration->apply(across.minimum)));
    if (!calibration->polynomialInForce()) {
        for (const gregisterCalibrationPoint* p = calibration->points.first; p; p = p->next)
            dc.lineTo(xOf(p->raw()), yOf(p->calibrated));
        dc.lineTo(plot.right, yOf(calibration->apply(across.maximum)));
    } else {
        double span = across.maximum - across.minimum;
        for (int32_t c = plot.left + 1; c <= plot.right - 1; ++c)
            dc.lineTo(c, yOf(calibration->apply(across.minimum + (c - plot.left) * span / (plot.right - plot.left))));
    }
    dc.selectClipRegion(nullptr);
}

void CPlotWindow::drawPoints(gdeviceContext& dc)
{
    gpenObject crossPen{gpenStyle::solid, 1, pointColour, true, {}};
    dc.selectPen(&crossPen);
    for (const gregisterCalibrationPoint* p = calibration->points.first; p; p = p->next) {
        int32_t x = xOf(p->raw()), y = yOf(p->calibrated);
        dc.moveTo(x - crossArm, y);
        dc.lineTo(x + crossArm, y);
        dc.moveTo(x, y - crossArm);
        dc.lineTo(x, y + crossArm);
    }
}

CCalibrationPlotDialog::CCalibrationPlotDialog(const gcalibration& calibration, gwindow* parent)
    : gdialog(plotDialogTemplate(), parent)
{
    CPlotWindow::registerClass();
    plot.setCalibration(&calibration);
}

bool CCalibrationPlotDialog::OnInitDialog()
{
    plot.subclassDlgItem(1292, *this);
    return true;
}
