#include "ui/dialogs/signOffDialog.h"

#include "network/gremoteStation.h"
#include "network/gsignOn.h"
#include "resources/dialogs.h"
#include "resources/stringIds.h"
#include "ui/windows/messageRelay.h"

CSignOffDialog::CSignOffDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddSignOff), parent) {}

bool CSignOffDialog::OnInitDialog()
{
    stations.fill(*this, idStation, CSignOnStationChoice::scope::whereSignedOnHere);
    enableItem(1, stations.count() > 0);
    return true;
}

void CSignOffDialog::OnOK()
{
    gremoteStationRef station(stations.selected());
    if (!station.station)
        return;
    if (station.station == localStation) {
        signOff(nullptr, nullptr);
        endDialog(1);
        return;
    }
    bool connected = false;
    {
        gmutexLock hold(station.station->lock);
        connected = getStationLinkState(station.station) == gremoteStation::linkConnected;
        if (connected) {
            try {
                station.station->link.writeByte(signOffCode);
                station.station->link.flush();
            } catch (fsocketError) {
                station.station->shutLink();
            }
        }
    }
    if (!connected) {
        gwarningBoxById(stringId::stationNotConnected, 0);
        return;
    }
    endDialog(1);
}
