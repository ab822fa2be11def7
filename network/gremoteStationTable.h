#pragma once
// The remote stations this console follows, by name, and the directory through which the
// station screen windows find them.
//
// Names compare without regard to letter case: each station keeps its settings under
// "Remote Stations\<name>", and the settings store does not tell "Nord" from "NORD", so two
// such stations would share (and overwrite, and delete) one key.
//
// The user-interface thread and the link threads read the table; every operation takes the
// table's lock. The table owns the stations entered in it. A pointer that find returns stays
// valid only while nothing can remove the station (the user-interface thread, which alone
// removes stations, or a caller holding the lock); others take a counted reference
// (findReferenced, stations), which keeps the station alive after it leaves the table.
// A station's name is its key: it does not change while the station is in the table.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "base/jhash.h"
#include "network/gnetworkChangeCounts.h"
#include "network/gremoteStationRef.h"

class gremoteStation;

class gremoteStationTable {
public:
    gremoteStationTable() = default;
    // Deletes the stations still entered (none once endAllStations ran).
    ~gremoteStationTable();
    gremoteStationTable(const gremoteStationTable&) = delete;
    gremoteStationTable& operator=(const gremoteStationTable&) = delete;

    // The station of that name in any letter case, or null.
    gremoteStation* find(const gstr& name) const;
    // The same, counted before the table's lock is released.
    gremoteStationRef findReferenced(const gstr& name) const;
    // 1: the table took the station (the pointer is emptied). 0: a station of an equal name is
    // there; the caller keeps its station.
    int enter(std::unique_ptr<gremoteStation>& station);
    // Takes the station out and hands it back to the caller, who stops it and waits for its
    // references before deleting it; null when it is not in the table.
    std::unique_ptr<gremoteStation> remove(gremoteStation* station);

    int32_t count() const;
    // A counted reference to each station, in the table's order.
    std::vector<gremoteStationRef> stations() const;

private:
    friend void reapEndedStations(gremoteStationTable& table);
    friend void endAllStations(gremoteStationTable& table);
    // Every station, in the table's order; under the lock.
    std::vector<gremoteStation*> entered() const;
    mutable gmutex lock{glockRank::remoteStations};
    jhashWordTable names{17};
};

// The console's one table.
gremoteStationTable& remoteStationTable();

// At idle, on the user-interface thread: every ended station that nothing refers to any more
// leaves the table and is deleted. One still referred to (a screen window of it still open, a
// thread of it not yet gone) stays for a later idle moment.
void reapEndedStations(gremoteStationTable& table);
// At shut-down, before the station model goes away: every station leaves the table and is
// ended (its windows close, its threads are woken, its link is shut); then, however many there
// are, each is waited for without time-out until nothing refers to it, and deleted.
void endAllStations(gremoteStationTable& table);

// Serves the station screen windows' directory from the console's table (at start-up), and
// takes it away again (at shut-down; nothing when another directory was installed since).
void installRemoteStationDirectory();
void uninstallRemoteStationDirectory();
// The mirror registers of linked stations keep their station's two alarm counts (installed
// with the directory; nothing is removed that another installed since).
void installRemoteAlarmCounters();
void uninstallRemoteAlarmCounters();
