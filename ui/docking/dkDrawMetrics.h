#pragma once
// The docking library's metrics: one record for the whole program.
#include <cstdint>

#include "platform/drawing.h"
#include "ui/qt/controlbar.h"

struct DKDrawMetrics {
    int32_t borderWidth = 2;
    int32_t borderHeight = 2;
    gcolour face = 0;
    gcolour shadow = 0;
    gcolour highlight = 0;
    gcolour frame = 0;
    gcursor arrow;
    gcursor verticalSizer;   // over strips dragged left and right
    gcursor horizontalSizer; // over strips dragged up and down
    gsize defaultBarSize{300, 180};
    // While on, a layout moves bars without redrawing them and repaints them afterwards
    // from the dock bars' repaint lists.
    bool quietMoves = true;

    // The colours again from the desktop's scheme (at start and on every colour change).
    void refreshColours();
    // Loads the sizer cursors that are still missing.
    void loadSizerCursors();
};

// The program's metrics, filled on first use.
DKDrawMetrics& dkMetrics();

// The application's cursors over sizer strips.
constexpr int idcVerticalSizer = 30980;
constexpr int idcHorizontalSizer = 30981;
