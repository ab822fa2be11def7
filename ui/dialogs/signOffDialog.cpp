/*
 * Signs the operator off at the station chosen in a combo box, either on this console or by a
 * request sent to a remote station. The dialog ends with 1 only when the sign-off was carried out
 * here or the station was connected.
 */
#include "ui/dialogs/signOffDialog.h"

#include "network/gremoteStationView.h"
#include "network/gremoteStationRef.h"
#include "network/gsignOn.h"
#include "resources/dialogs.h"
#include "resources/stringIds.h"
#include "ui/controls/stationComboBox.h"
#include "ui/windows/messageBoxes.h"

CSignOffDialog::CSignOffDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddSignOff), parent) {}

bool CSignOffDialog::OnInitDialog()
{
    auto* made = new CStationComboBox;
    if (replaceItem(idStation, made)) {
        stations = made;
        stations->fill(1, 1);
    } else {
        delete made;
    }
    // OK needs at least one station to choose; a combo box that could not be placed disables it as
    // well.
    enableItem(1, stations && stations->entryCount() > 0);
    return true;
}

void CSignOffDialog::OnOK()
{
    // The reference holds the station for the whole call, including while the request is sent.
    gremoteStationRef station(stations ? stations->getSelectedStation() : nullptr);
    if (!station.station)
        return;
    if (station.station == localStation) {
        signOff(nullptr, nullptr);
        endDialog(1);
        return;
    }
    const bool connected = sendStationSignOff(*station.station);
    // The dialog stays open after the warning, so another station can be chosen.
    if (!connected) {
        gwarningBoxById(stringId::stationNotConnected);
        return;
    }
    endDialog(1);
}
