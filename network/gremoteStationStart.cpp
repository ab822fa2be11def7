/*
 * Puts a station into service in two calls: enterAddedStation fills and enters it as one step
 * inside withTables, then startAddedStation settles its stored choices before its link threads
 * run.
 */
#include "network/gremoteStationStart.h"

#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"

bool enterAddedStation(std::unique_ptr<gremoteStation>& made, const gstr& name, const std::vector<gaddedComputer>& computers)
{
    gremoteStation& station = *made;
    return station.withTables([&](gremoteStation::tables&) {
        station.name = name;
        station.computers().setComputerCount(static_cast<int32_t>(computers.size()));
        for (size_t i = 0; i < computers.size(); ++i)
            station.computers().setComputer(static_cast<int32_t>(i), computers[i].address, computers[i].name);
        // The name is set before this because it is the table's key. On success enter empties
        // made, so the lambda works through the reference taken above.
        return remoteStationTable().enter(made) != 0;
    });
}

void startAddedStation(gremoteStation& station, bool remember, const gremoteStationSettings& values)
{
    if (remember) {
        station.saveSettings(values);
    } else {
        station.deleteSettings();
        station.setRemembered(false);
    }
    station.saveRemoteHosts();
    moveMatchingEntriesToStation(station);
    startLinkThreads(station);
}
