#include "ui/controls/stationListBox.h"

#include <algorithm>

#include "definition/gstationAlarms.h"
#include "network/gremoteStation.h"
#include "network/gnetworkChangeCounts.h"
#include "network/gremoteStationTable.h"
#include "platform/qt/painter.h"
#include "screens/gscreen.h"
#include "screens/gscreenAlarmLists.h"

namespace {
constexpr int textLocal = 135; // "(Locale)"

int32_t defaultFontWidth(gdeviceContext& dc, const gstr& text)
{
    return dc.textExtent(text.c_str(), static_cast<int32_t>(text.length)).cx;
}
}

CStationListBox::CStationListBox(QWidget* parent) : giconListBox(shape, &gnetworkChangeCount, parent) {}

void CStationListBox::refill()
{
    releaseStations();
    rememberChangeCount();
    gimageContext measure(1, 1);
    measure.dc().selectFont(defaultGuiFont());
    int32_t widest = leastWidth;
    setUpdatesEnabled(false);
    widest = insertLiveStations([&measure](const gstr& name) { return defaultFontWidth(measure.dc(), name); }, widest);
    const gstr local = gstr::loaded(textLocal);
    insertStation(0, local, localStation);
    widest = std::max(widest, defaultFontWidth(measure.dc(), local));
    setHorizontalExtent(shape.textIndent + widest + 2);
    setUpdatesEnabled(true);
}

int CStationListBox::pictureOf(const gremoteStation* station)
{
    if (getStationLinkState(station) != gremoteStation::linkConnected)
        return notLinked;
    const int32_t waiting = station == localStation ? gstationUnacknowledgedCount : station->unacknowledgedCount();
    return waiting != 0 ? linkedWithAlarms : linked;
}

bool CStationListBox::greyed(const gremoteStation* station)
{
    return getStationLinkState(station) != gremoteStation::linkConnected;
}

void CStationListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    const gremoteStation* station = stationAt(item.index);
    if (!station)
        return;
    const gcolour text = dc.systemColour(greyed(station) ? gsystemColour::grayText : gsystemColour::windowText);
    drawEntry(dc, item, text, dc.systemColour(gsystemColour::window), pictureOf(station), true);
}

void CStationListBox::showNextScreenInAlarm(int index)
{
    gremoteStation* station = stationAt(index);
    if (!station)
        return;
    if (gscreen* screen = getNextScreenInAlarm(station))
        screen->show();
}

bool CStationListBox::OnEnter()
{
    showNextScreenInAlarm(selectedEntry());
    return true;
}
