#include "network/gremoteStationTable.h"

#include "network/gremoteStation.h"
#include "registers/gregisterNeighbours.h"
#include "screens/gstationScreenWindow.h"

namespace {
gremoteStation* stationOf(jhashKeyedObject* e)
{
    return e ? static_cast<gremoteStation*>(static_cast<gnamedObject*>(e)) : nullptr;
}

// The station screen windows' view of the console's table.
class remoteStationDirectory : public gstationDirectory {
public:
    gremoteStationRef find(const gstr& name) override { return remoteStationTable().findReferenced(name); }
    int32_t linkState(gremoteStation& station) override { return getStationLinkState(&station); }
};

remoteStationDirectory directory;
}

gremoteStationTable::~gremoteStationTable()
{
    names.deleteAllEntries();
}

gremoteStation* gremoteStationTable::find(const gstr& name) const
{
    gmutexLock hold(lock);
    return stationOf(names.find(name));
}

gremoteStationRef gremoteStationTable::findReferenced(const gstr& name) const
{
    gmutexLock hold(lock);
    return gremoteStationRef(stationOf(names.find(name)));
}

int gremoteStationTable::enter(std::unique_ptr<gremoteStation>& station)
{
    {
        gmutexLock hold(lock);
        if (!names.enter(station.get()))
            return 0;
        station.release();
    }
    ++glinkChangeCount;
    return 1;
}

std::unique_ptr<gremoteStation> gremoteStationTable::remove(gremoteStation* station)
{
    {
        gmutexLock hold(lock);
        if (!station || names.find(station->name) != station)
            return nullptr;
        names.remove(station);
    }
    ++glinkChangeCount;
    return std::unique_ptr<gremoteStation>(station);
}

int32_t gremoteStationTable::count() const
{
    gmutexLock hold(lock);
    return names.countEntries();
}

std::vector<gremoteStationRef> gremoteStationTable::stations() const
{
    gmutexLock hold(lock);
    std::vector<gremoteStationRef> out;
    out.reserve(static_cast<size_t>(names.countEntries()));
    jhashIterator it(names);
    jhashKeyedObject* e = nullptr;
    while (it.get(e))
        out.emplace_back(stationOf(e));
    return out;
}

void gremoteStationTable::closeAll()
{
    std::vector<std::unique_ptr<gremoteStation>> closing;
    {
        gmutexLock hold(lock);
        closing.reserve(static_cast<size_t>(names.countEntries()));
        jhashIterator it(names);
        jhashKeyedObject* e = nullptr;
        while (it.get(e))
            closing.emplace_back(stationOf(e));
        // Unlinked one by one after the walk: remove clears the link the iterator follows.
        for (const auto& station : closing)
            names.remove(station.get());
    }
    if (closing.empty())
        return;
    ++glinkChangeCount;
    // All are stopped before any is waited for, so that their links end together.
    for (const auto& station : closing)
        station->remove();
    for (const auto& station : closing) {
        station->useCount.waitForZero(gtimeout::forever);
        // The last reference's thread may still be inside the counter's lock.
        station->useCount.settle();
    }
}

gremoteStationTable& remoteStationTable()
{
    static gremoteStationTable table;
    return table;
}

void closeAllRemoteStations()
{
    remoteStationTable().closeAll();
}

namespace {
class remoteAlarmCounters final : public gstationAlarmCounters {
public:
    void update(gremoteStation* station, int32_t oldActive, int32_t oldUnacknowledged, int32_t newActive,
                int32_t newUnacknowledged) override
    {
        if (station)
            station->updateAlarmCounts(oldActive != 0, oldUnacknowledged != 0, newActive != 0, newUnacknowledged != 0);
    }
};
remoteAlarmCounters alarmCounters;
}

void installRemoteAlarmCounters()
{
    gstationAlarmCounters::install(&alarmCounters);
}

void uninstallRemoteAlarmCounters()
{
    if (gstationAlarmCounters::current() == &alarmCounters)
        gstationAlarmCounters::install(nullptr);
}

void installRemoteStationDirectory()
{
    gstationDirectory::install(&directory);
    installRemoteAlarmCounters();
}

void uninstallRemoteStationDirectory()
{
    if (gstationDirectory::current() == &directory)
        gstationDirectory::install(nullptr);
    uninstallRemoteAlarmCounters();
}
