#pragma once
// The main window's tool bar: its eleven command buttons with their separators, and the place
// of the screen selector (a separator of the selector's id, 250 pixels wide).
#include <cstdint>

#include "base/gstr.h"
#include "platform/qt/toolbar.h"

constexpr uint32_t idScreenSelector = 57654;

class CMainToolBar : public gtoolBar {
public:
    // The bar (style and id as given, its window text the title) with its buttons. 1 on
    // success, 0 on any failure.
    int create(gwindow* parent, const gstr& title, uint32_t style, uint32_t id);
};
