#pragma once
// The plot of a calibration function: raw values across ("brut"), calibrated values up
// ("calibré"), the curve in blue over a grid whose range and steps follow the points, and
// each point as a red cross. It lives in the calibration plot dialog.
#include <cstdint>

#include "base/gstr.h"
#include "ui/qt/dialog.h"
#include "ui/qt/window.h"
#include "registers/gcalibration.h"

class CPlotWindow : public gwindow {
public:
    struct axis {
        double minimum = 0;
        double maximum = 0;
        double step = 0;
        int32_t alternateLabels = 0; // 1: only every other tick has a label
        int32_t halfStep = 0;        // 1: a short tick and a dotted line halfway between ticks
    };

    CPlotWindow();
    ~CPlotWindow() override;

    // Registers "MORVIK_Plot" unless it exists; throws gresourceException when it cannot.
    static void registerClass();
    static const char className[];

    // Keeps the calibration (not owned; it must outlive the window) and chooses the axes.
    void setCalibration(const gcalibration* calibration);

    const axis& horizontal() const { return across; }
    const axis& vertical() const { return up; }
    double clampLow() const { return low; }
    double clampHigh() const { return high; }
    // Where the axes meet and end: left is the vertical axis, bottom the horizontal one.
    const grect& plotArea() const { return plot; }
    // The pixel column of a raw value and the row of a calibrated value.
    int32_t xOf(double raw) const;
    int32_t yOf(double calibrated) const;

protected:
    void PreSubclassWindow() override;
    int OnCreate() override;
    void OnPaint(gdeviceContext& dc, const grect& area) override;

private:
    struct plotPens {
        gpenObject axis;
        gpenObject grid;
        gpenObject halfGrid;
    };

    void layout();
    void drawBackgroundAndTitles(gdeviceContext& dc);
    void drawAxes(gdeviceContext& dc, const plotPens& pens);
    void drawVerticalScale(gdeviceContext& dc, const plotPens& pens);
    void drawHorizontalScale(gdeviceContext& dc, const plotPens& pens);
    void drawVerticalLabel(gdeviceContext& dc, double value, int32_t y);
    void drawHorizontalLabel(gdeviceContext& dc, double value, int32_t x);
    void drawCurve(gdeviceContext& dc);
    void drawPoints(gdeviceContext& dc);
    void measureLabels(gdeviceContext& dc, const axis& a, gsize& size) const;
    static gstr labelOf(double value, double step);

    const gcalibration* calibration = nullptr;
    axis across;
    axis up;
    double low = 0;
    double high = 0;

    gfontObject labelFont;
    gfontObject titleFont;
    gstr verticalTitle;
    gstr horizontalTitle;
    const gbitmapObject* upArrow = nullptr;
    const gbitmapObject* rightArrow = nullptr;

    grect verticalTitleRect;
    grect horizontalTitleRect;
    gsize verticalLabel;
    gsize horizontalLabel;
    int32_t verticalLabelLeft = 0;
    int32_t horizontalLabelTop = 0;
    gpoint upArrowAt;
    gpoint rightArrowAt;
    grect plot;
    bool laidOut = false;
};

// Dialog 292: the plot of a calibration, with OK. The calibration must outlive the dialog.
class CCalibrationPlotDialog : public gdialog {
public:
    explicit CCalibrationPlotDialog(const gcalibration& calibration, gwindow* parent = nullptr);

    CPlotWindow plot;

protected:
    bool OnInitDialog() override;
};
