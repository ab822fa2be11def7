/*
 * Keeps the one list of bus ports and the station-active flag in a single service object, which
 * the functions here reach through service(). setUpBusPorts fills the list and closeAllBusPorts
 * empties it; the list owns each port from new to delete. Station open and close change only the
 * marks and the flag, and neither opens nor closes a port.
 */
#include "drivers/gqlbusPorts.h"

#include "base/glockOrder.h"
#include "base/jhash.h"
#include "drivers/gbusPortSettings.h"
#include "drivers/gportTable.h"
#include "drivers/gqlbusPort.h"
#include "drivers/jserialPort.h"

namespace {

struct serviceState {
    std::vector<gqlbusPort*> ports;
    gmutex mutex{glockRank::bus};
    bool stationActive = false; // under mutex
    gthreadSynchCounter threads;

    // A port's thread counts itself out after its port saw it end: let the last one leave the
    // counter before the counter goes (a port closed on its own, without closeAllBusPorts).
    ~serviceState()
    {
        threads.waitForZero(gtimeout(5000));
        threads.settle();
    }
};

serviceState& service()
{
    // Made at the first call, so no start-up order between source files matters.
    static serviceState s;
    return s;
}

}

const std::vector<gqlbusPort*>& busPorts() { return service().ports; }

gqlbusPort* findBusPort(const gstr& name)
{
    for (gqlbusPort* port : service().ports)
        if (port->name == name)
            return port;
    return nullptr;
}

gmutex& busMutex() { return service().mutex; }

bool busStationActive() { return service().stationActive; }

gthreadSynchCounter& busPortThreads() { return service().threads; }

void setUpBusPorts()
{
    closeAllBusPorts();
    std::vector<gstr> names;
    enumerateSerialPorts(names);
    serviceState& s = service();
    s.ports.reserve(names.size());
    for (const gstr& name : names)
        s.ports.push_back(new gqlbusPort(name));
    // A second loop, so the list is complete before the first port opens and does not grow while
    // ports run.
    for (gqlbusPort* port : s.ports) {
        gbusPortSettings settings;
        if (readBusPortSettings(port->name, settings, false))
            port->open(settings, 0);
    }
}

void closeAllBusPorts()
{
    serviceState& s = service();
    // All ports are asked before the wait, so they wind down side by side. Deleting comes only
    // after the count is zero, since a running thread still uses its port.
    for (gqlbusPort* port : s.ports)
        if (port->isRunning())
            port->askToStop();
    s.threads.waitForZero(gtimeout::forever);
    s.threads.settle();
    for (gqlbusPort* port : s.ports) {
        port->closeDevice();
        delete port;
    }
    s.ports.clear();
}

void markBusPortsUsedByStation()
{
    serviceState& s = service();
    jhashIterator walk(gportTable);
    jserialPort* p = nullptr;
    while (walk.get(p))
        for (gqlbusPort* port : s.ports)
            if (port->name.compareNoCase(p->devicePath) == 0)
                port->usedByStation = 1;
    gmutexLock hold(s.mutex);
    s.stationActive = true;
}

void releaseBusPortsFromStation()
{
    serviceState& s = service();
    {
        gmutexLock hold(s.mutex);
        s.stationActive = false;
    }
    for (gqlbusPort* port : s.ports)
        port->usedByStation = 0;
}
