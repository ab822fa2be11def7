#pragma once
// The units of the dialogs that scripts and linked computers describe at run time: X is the
// default GUI font's average character width + 1, Y its character height. They are measured
// once, at start-up, so that every such dialog of a run keeps one set of proportions, and a
// description laid out on one thread is shown with the same units on another. The window layer
// measures them (readDialogFontMetrics, ui/qt/runtimedialog.h); the model only reads.
#include <cstdint>

struct gdialogUnits {
    int32_t x = 0;
    int32_t y = 0;
};

// Any thread; both 0 until they were measured.
gdialogUnits dialogUnits();
// Once, by the measure at start-up (and by tests that want fixed units).
void setDialogUnits(gdialogUnits units);
