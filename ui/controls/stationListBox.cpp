/*
 * Draws one row for each station, with a picture of its link, alarms and register values. DrawItem
 * reads link and alarms afresh but takes the value state from notCurrent, a flag per entry index.
 * refill resets those flags along with the entries, and the timer brings them up to date, so
 * painting never has to query the registers.
 */
#include "ui/controls/stationListBox.h"

#include <algorithm>

#include "definition/gstationAlarms.h"
#include "network/gremoteStationView.h"
#include "network/gnetworkChangeCounts.h"
#include "network/gremoteStationTable.h"
#include "ui/qt/painter.h"
#include "registers/gregisterErrors.h"
#include "registers/gregisterTable.h"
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
    // Taken before the stations are read: a change that comes during the listing still differs
    // from the remembered count at the next tick.
    rememberChangeCount();
    gimageContext measure(1, 1);
    measure.dc().selectFont(defaultGuiFont());
    int32_t widest = leastWidth;
    setUpdatesEnabled(false);
    widest = insertLiveStations([&measure](const gstr& name) { return defaultFontWidth(measure.dc(), name); }, widest);
    const gstr local = gstr::loaded(textLocal);
    // Put in after the remote stations, which all move down by one, so the flags are sized only
    // afterwards.
    insertStation(0, local, localStation);
    widest = std::max(widest, defaultFontWidth(measure.dc(), local));
    setHorizontalExtent(shape.textIndent + widest + 2);
    notCurrent.assign(static_cast<size_t>(entryCount()), 0);
    // The answer is not needed, as turning updates on again repaints the list anyway.
    refreshValueStates();
    setUpdatesEnabled(true);
}

// The first match wins: no link, then waiting alarms, then values not current. A linked station
// with 3 alarms waiting and a register in error shows linkedWithAlarms.
int CStationListBox::pictureOf(const gremoteStation* station, bool notCurrentValues)
{
    if (getStationLinkState(station) != gremoteStationView::linkConnected)
        return notLinked;
    const int32_t waiting =
        station == localStation ? gstationUnacknowledgedCount : gremoteStationView(*station).unacknowledgedCount();
    if (waiting != 0)
        return linkedWithAlarms;
    return notCurrentValues ? linkedNotCurrent : linked;
}

int CStationListBox::valuesNotCurrent(const gremoteStation* station)
{
    // Answering 0 rather than -1 clears the flag of a station whose link has gone.
    if (getStationLinkState(station) != gremoteStationView::linkConnected)
        return 0;
    if (station == localStation)
        return hasRegisterInError(gregisterTable) ? 1 : 0;
    return gremoteStationView(*station).valuesInError();
}

bool CStationListBox::entryNotCurrent(int index) const
{
    // An index of -1 or past the end reads as current.
    return index >= 0 && static_cast<size_t>(index) < notCurrent.size() && notCurrent[static_cast<size_t>(index)] != 0;
}

bool CStationListBox::refreshValueStates()
{
    notCurrent.resize(static_cast<size_t>(entryCount()), 0);
    bool changed = false;
    for (int i = 0; i < entryCount(); ++i) {
        const int now = valuesNotCurrent(stationAt(i));
        // A negative answer keeps the flag as it was, so a busy lock does not make the picture
        // flicker. The rest compares as yes or no: 1 against a flag of 1 is no change.
        if (now < 0 || (now != 0) == (notCurrent[static_cast<size_t>(i)] != 0))
            continue;
        notCurrent[static_cast<size_t>(i)] = now != 0 ? 1 : 0;
        changed = true;
    }
    return changed;
}

void CStationListBox::OnTimer()
{
    // The base class handles the network change count; the lines below add only the value states,
    // which that count need not reflect.
    giconListBox::OnTimer();
    if (refreshValueStates())
        redrawNow();
}

bool CStationListBox::greyed(const gremoteStation* station)
{
    return getStationLinkState(station) != gremoteStationView::linkConnected;
}

void CStationListBox::DrawItem(gdeviceContext& dc, const gownerDrawItem& item)
{
    const gremoteStation* station = stationAt(item.index);
    if (!station)
        return;
    const gcolour text = dc.systemColour(greyed(station) ? gsystemColour::grayText : gsystemColour::windowText);
    // The flag is used instead of a new call to valuesNotCurrent, so the row shows what the last
    // tick found.
    drawEntry(dc, item, text, dc.systemColour(gsystemColour::window), pictureOf(station, entryNotCurrent(item.index)), true);
}

void CStationListBox::showNextScreenInAlarm(int index)
{
    gremoteStation* station = stationAt(index);
    if (!station)
        return;
    // Null when no screen is found in alarm; nothing happens then.
    if (gscreen* screen = getNextScreenInAlarm(station))
        screen->show();
}

bool CStationListBox::OnEnter()
{
    showNextScreenInAlarm(selectedEntry());
    return true;
}
