/*
 * Shows a station's computer names coloured by how far the attempt to reach them has got. fill
 * supplies the entries, setState moves the current position and asks for a redraw, and DrawItem
 * turns textKindOf and hasArrow into the colours and picture it hands to drawEntry. fill leaves
 * the position and the flag as they stand.
 */
#include "ui/controls/computerListBox.h"

#include <algorithm>

#include "network/gremoteStationView.h"

namespace {
constexpr gcolour failedRed = rgbColour(255, 0, 0);
}

CComputerListBox::CComputerListBox(QWidget* parent) : giconListBox(shape, nullptr, parent) {}

void CComputerListBox::fill(gremoteStation& station)
{
    removeAllEntries();
    int32_t widest = 0;
    for (const gstr& name : gremoteStationView(station).computerNames()) {
        addEntry(name);
        widest = std::max(widest, textWidth(name));
    }
    setHorizontalExtent(shape.textIndent + widest + 2);
}

void CComputerListBox::setState(int32_t index, int32_t connected)
{
    if (index == current && connected == connectedFlag)
        return;
    current = index;
    connectedFlag = connected;
    redrawNow();
}

CComputerListBox::textKind CComputerListBox::textKindOf(int index, bool selected) const
{
    if (selected)
        return textKind::selected;
    // With current 2 and no link, unselected entries 0 and 1 are failed while 2 and 3 are both
    // waiting; with current -1 none can be failed.
    if (index < current)
        return textKind::failed;
    return index == current && connectedFlag ? textKind::current : textKind::waiting;
}

void CComputerListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    if (item.index < 0)
        return;
    gcolour text = 0;
    switch (textKindOf(item.index, item.selected)) {
    case textKind::selected: text = dc.systemColour(gsystemColour::highlightText); break;
    case textKind::failed: text = failedRed; break;
    case textKind::current: text = dc.systemColour(gsystemColour::windowText); break;
    case textKind::waiting: text = dc.systemColour(gsystemColour::grayText); break;
    }
    const gcolour background = dc.systemColour(item.selected ? gsystemColour::highlight : gsystemColour::window);
    // Picture -1 makes drawEntry leave the picture out.
    drawEntry(dc, item, text, background, hasArrow(item.index) ? 0 : -1, false);
}
