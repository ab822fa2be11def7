#include "network/gremoteStationTable.h"

#include "network/gremoteStation.h"
#include "platform/memory.h"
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

gremoteStationTable::~gremoteStationTable() { names.deleteAllEntries(); }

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
    advanceLinkChangeCounts();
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
    advanceLinkChangeCounts();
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
    for (gremoteStation* station : entered())
        out.emplace_back(station);
    return out;
}

std::vector<gremoteStation*> gremoteStationTable::entered() const
{
    std::vector<gremoteStation*> out;
    out.reserve(static_cast<size_t>(names.countEntries()));
    jhashIterator it(names);
    jhashKeyedObject* e = nullptr;
    while (it.get(e))
        out.push_back(stationOf(e));
    return out;
}

void reapEndedStations(gremoteStationTable& table)
{
    std::vector<std::unique_ptr<gremoteStation>> reaped;
    {
        // Under the table's lock nobody can take a first reference to a station (findReferenced
        // holds it too), so a count of 0 seen here stays 0.
        gmutexLock hold(table.lock);
        for (gremoteStation* station : table.entered()) {
            if (station->hasEnded() && station->useCount() == 0)
                reaped.emplace_back(station);
        }
        // Unlinked after the walk: remove clears the link the iterator follows.
        for (auto at = reaped.rbegin(); at != reaped.rend(); ++at)
            table.names.remove(at->get());
    }
    if (reaped.empty())
        return;
    advanceLinkChangeCounts();
    while (!reaped.empty()) {
        // The last reference's thread may still be inside the counter's lock.
        reaped.back()->settleUses();
        reaped.pop_back();
    }
    // What their objects held in the heap goes back to the system with them.
    returnFreeHeapMemory();
}

void endAllStations(gremoteStationTable& table)
{
    std::vector<std::unique_ptr<gremoteStation>> ending;
    {
        gmutexLock hold(table.lock);
        for (gremoteStation* station : table.entered())
            ending.emplace_back(station);
        for (auto at = ending.rbegin(); at != ending.rend(); ++at)
            table.names.remove(at->get());
    }
    if (ending.empty())
        return;
    advanceLinkChangeCounts();
    // All are ended before any is waited for, so that their links end together.
    for (auto at = ending.rbegin(); at != ending.rend(); ++at)
        (*at)->removeAsConsoleEnds();
    // One after the other, each without time-out: however many stations there are, none is
    // deleted while something still refers to it.
    for (const auto& station : ending) {
        station->waitUntilUnused(gtimeout::forever);
        station->settleUses();
    }
    while (!ending.empty())
        ending.pop_back();
}

gremoteStationTable& remoteStationTable()
{
    static gremoteStationTable table;
    return table;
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

void installRemoteAlarmCounters() { gstationAlarmCounters::install(&alarmCounters); }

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
