/*
 * Widens the drop-down to its longest entry; an empty box passes 0, since bar and margin are added
 * per entry.
 */
#include "ui/controls/ownerComboBox.h"

#include <algorithm>

#include "ui/qt/window.h"

namespace {
constexpr int32_t entryMargin = 5;
}

void COwnerComboBox::measureDropDown()
{
    int32_t widest = 0;
    const int32_t bar = gwindow::scrollBarSize(sbVert);
    for (int i = 0; i < entryCount(); ++i)
        widest = std::max(widest, textWidth(entryText(i)) + bar + entryMargin);
    setDroppedWidth(widest);
}
