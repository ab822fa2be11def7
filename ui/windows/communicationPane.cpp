#include "ui/windows/communicationPane.h"

#include <map>

#include "definition/gstationState.h"
#include "network/gremoteStationView.h"
#include "network/gremoteStationTable.h"
#include "ui/controls/stationListBox.h"

bool communicationsFailing()
{
    // What each linked station's values were when its lock was last free: its link thread may
    // hold the lock at the moment of a refresh, and the pane does not blink for that.
    // Both maps are kept: swapping the kept one with a local one leaves it, to the compiler's
    // eye, pointing into this call's frame.
    static std::map<const gremoteStation*, bool> lastSeen;
    static std::map<const gremoteStation*, bool> seen;
    seen.clear();
    bool failing = gstationIsOpen.load() != 0 && CStationListBox::valuesNotCurrent(localStation) == 1;
    for (const gremoteStationRef& ref : remoteStationTable().stations()) {
        const gremoteStation* station = ref.station;
        if (!station)
            continue;
        const gremoteStationView view(*station);
        if (view.ended() || view.staysDisconnected() || view.computerCount() == 0)
            continue;
        if (getStationLinkState(station) != gremoteStationView::linkConnected) {
            failing = true;
            continue;
        }
        const int now = CStationListBox::valuesNotCurrent(station);
        const bool notCurrent = now < 0 ? lastSeen[station] : now == 1;
        seen[station] = notCurrent;
        failing = failing || notCurrent;
    }
    lastSeen.swap(seen);
    return failing;
}
