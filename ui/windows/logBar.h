#pragma once
// The log bar: the dockable bar at the bottom of the main window that holds the log window.
// Its docked height and floating size are kept in the bar state's section of the log bar
// ("Control Bars\0000-Bar3": "DockedCY", "FloatCX", "FloatCY"), scaled when the screen's size
// changed since they were saved. A notice (the journal that cannot be written) shows above
// the log window, in the colour of the journal's faults, for as long as it is set.
#include <cstdint>

#include "ui/docking/dkControlBar.h"
#include "ui/windows/logWindow.h"

constexpr uint32_t idLogBar = 113;

class CLogBar : public DKControlBar {
public:
    CLogBar();
    ~CLogBar() override;

    CLogWindow& logWindow() { return window; }

    void loadSizes();
    void saveSizes();

    // Empty: no notice, the log window takes the whole bar.
    void setNotice(const gstr& text);
    const gstr& notice() const { return noticeText; }
    // Where the notice shows (client coordinates); empty without one.
    grect noticeRect() const { return noticeArea; }

    gsize CalcDynamicLayout(int32_t length, uint32_t mode) override;
    void DoPaint(gdeviceContext& dc) override;
    int OnCreate() override;
    void OnSize(uint32_t type, int32_t cx, int32_t cy) override;

private:
    // The log window below the notice, if any, within the bar's margins.
    void placeWindow(bool redraw);

    CLogWindow window;
    bool firstLayout = false;
    gstr noticeText;
    grect noticeArea;
};
