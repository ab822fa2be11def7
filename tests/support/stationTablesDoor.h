#pragma once
// The way a test builds and looks into a linked station's tables without a link, and holds its
// lock to stand for a link thread busy under it. The console goes through the station's own
// operations (withTables, findScreen, findRegister).
#include "network/gremoteStation.h"

struct gremoteStationTestDoor {
    static gremoteStation::tables tables(gremoteStation& station)
    {
        return {station.screens(), station.registers(), station.forwardReferenceCount};
    }
    static gremoteStation::constTables tables(const gremoteStation& station)
    {
        return {station.screens(), station.registers(), station.forwardReferenceCount};
    }
    static gmutex& lock(gremoteStation& station) { return station.stationLock; }
};

inline gremoteStation::tables stationTables(gremoteStation& station) { return gremoteStationTestDoor::tables(station); }
inline gremoteStation::constTables stationTables(const gremoteStation& station)
{
    return gremoteStationTestDoor::tables(station);
}
inline gmutex& stationLockOf(gremoteStation& station) { return gremoteStationTestDoor::lock(station); }
