#pragma once
// The screens of the desktop as windows are placed on them: the primary screen's size (what
// saved sizes are scaled against) and the work area of each screen (the screen less the
// desktop's panels). Monitors come and go between two runs of the console, so whatever is
// placed from a saved position is fitted onto the screens present now.
#include <cstdint>
#include <vector>

#include "platform/drawing.h"

struct gscreenInfo {
    grect bounds;   // the whole screen, in desktop coordinates
    grect workArea; // what windows may cover
};

// The screens, the primary one first; never empty (a desktop without screens is taken as one
// screen of 1024 x 768).
std::vector<gscreenInfo> desktopScreens();
// The primary screen's width and height.
gsize primaryScreenSize();

// The rectangle moved, and shrunk when it is larger, so that it lies within the work area of
// the screen it overlaps most, or of the primary screen when it overlaps none. An empty
// rectangle stays empty and goes to that screen's top left.
grect fitOntoScreens(const grect& rect);

// A size saved on a screen of size `then` for a screen of size `now`: value × now / then,
// rounded half away from zero; the value itself when `then` is not above 0.
int32_t scaleToScreen(int32_t value, int32_t now, int32_t then);

// Tests stand in other screens (null: the desktop's again).
void setScreensOverride(const std::vector<gscreenInfo>* screens);
