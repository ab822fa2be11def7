#pragma once
// Remote stations entered in the console's table as the link would leave them, without link
// threads: linked or not, ended, with alarms waiting for acknowledgement. The table is emptied
// (each station ended, waited for and deleted) when the object goes.
#include <memory>
#include <vector>

#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "support/stationLinkDoor.h"

struct remoteStationEntries {
    enum state { down, linked, linkedWithAlarms, ended };

    ~remoteStationEntries() { endAllStations(remoteStationTable()); }

    gremoteStation* add(const char* name, state s, std::vector<const char*> computers = {"serveur"})
    {
        auto made = std::make_unique<gremoteStation>();
        made->name = gstr(name);
        made->computers().setComputerCount(static_cast<int32_t>(computers.size()));
        for (size_t i = 0; i < computers.size(); ++i)
            made->computers().setComputerName(i, gstr(computers[i]));
        if (s == linked || s == linkedWithAlarms)
            showStationLinked(*made, true);
        if (s == linkedWithAlarms)
            made->updateAlarmCounts(false, false, true, true);
        if (s == ended)
            made->markEnded();
        gremoteStation* station = made.get();
        remoteStationTable().enter(made);
        return station;
    }
};
