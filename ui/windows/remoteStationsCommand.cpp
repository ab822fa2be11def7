/*
 * Binds the remote-stations command to the caller's dialog function, enabled only while the
 * station table has entries.
 */
#include "ui/windows/remoteStationsCommand.h"

#include "network/gremoteStationTable.h"
#include "ui/qt/window.h"

void bindRemoteStationsCommand(gcommandTarget& frame, std::function<void()> runDialog)
{
    frame.onCommand(idRemoteStations, std::move(runDialog));
    frame.onUpdate(idRemoteStations, [](gcommandUi& ui) { ui.enable(remoteStationTable().count() > 0); });
}
