/*
 * Lists the stations of the shared table and passes a removal or reconnection on to the one behind
 * an entry. fill stores each station in its entry's datum, where the other methods find it through
 * stationAt. DrawItem reads the link state afresh each time, so a plain redraw brings a picture up
 * to date.
 */
#include "ui/controls/connectionListBox.h"

#include <algorithm>

#include "network/gnetworkChangeCounts.h"
#include "network/gremoteStationView.h"
#include "network/gremoteStationTable.h"

CConnectionListBox::CConnectionListBox(QWidget* parent) : giconListBox(shape, &glinkChangeCount, parent) {}

void CConnectionListBox::fill()
{
    releaseStations();
    // Taken before the table is read, so that a change counted during the filling still differs at
    // the next tick and causes a redraw.
    rememberChangeCount();
    int32_t widest = 0;
    widest = insertLiveStations([this](const gstr& name) { return textWidth(name); }, widest);
    setHorizontalExtent(shape.textIndent + widest + 2);
}

void CConnectionListBox::removeItem(int index)
{
    gremoteStation* station = stationAt(index);
    if (!station || station == localStation)
        return;
    // The entry keeps its reference until this is done, so the station stays held during its own
    // removal.
    removeAndForgetStation(*station);
    removeStationEntry(index);
}

void CConnectionListBox::applyToItem(int index, bool reconnect)
{
    gremoteStation* station = stationAt(index);
    if (station && station != localStation)
        disconnectStation(*station, reconnect);
}

int CConnectionListBox::pictureOf(const gremoteStation* station)
{
    return getStationLinkState(station) == gremoteStationView::linkConnected ? connected : notConnected;
}

void CConnectionListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    const gremoteStation* station = stationAt(item.index);
    if (!station)
        return;
    const gcolour text = dc.systemColour(item.selected ? gsystemColour::highlightText : gsystemColour::windowText);
    const gcolour background = dc.systemColour(item.selected ? gsystemColour::highlight : gsystemColour::window);
    drawEntry(dc, item, text, background, pictureOf(station), true);
}
