#pragma once
// An ordered list of port requests read from the station file: a port's POLLING_SEQUENCE
// (mode 0, entries numbered from 0) or a device's INIT_SEQUENCE (mode 1, not numbered). The
// list owns its requests; they are chained in file order through their next links. Its entries
// are COMMAND entries ("device, driver, command": a command of a G2DEVICE of the list's port)
// and POLL entries (a command of a text DEVICE).
//
// A structured driver's default INIT_SEQUENCE lists (mode 2) belong to no port: they hold the
// driver's commands by name, which each device that takes the list over turns into requests of
// its own.
#include <cstdint>

#include "base/garray.h"
#include "definition/gparseObject.h"
#include "stationobjects/g2driverCommandEntry.h"

class g2device;
class g2portRequest;
class gdriver;
class jserialPort;

class gcommandList : public gparseObject {
public:
    static constexpr int32_t portMode = 0;
    static constexpr int32_t deviceMode = 1;
    static constexpr int32_t driverMode = 2;

    gcommandList(int32_t mode, jserialPort* owner) : mode(mode), owner(owner), count(mode == portMode ? 0 : -1) {}
    explicit gcommandList(gdriver& driver) : mode(driverMode), owner(nullptr), count(-1), driver(&driver) {}
    ~gcommandList() override;

    int setAttribute(int32_t token, const gstr& value) override;
    // Complete only with at least one entry.
    int isComplete() override { return first != nullptr || driverEntries.count > 0; }

    // A device takes over a driver's default list: one request of its own per entry, for its
    // port, in list order.
    void copyForDevice(g2device& device, const gcommandList& source);
    void prepareCommands();
    // Gives each entry, in list order, the next first-initialisation and re-initialisation
    // positions of the counters that are given.
    void numberEntries(int32_t* firstCounter, int32_t* reinitCounter);

    int32_t mode;
    jserialPort* owner; // not owned
    g2portRequest* first = nullptr;
    g2portRequest* last = nullptr;
    int32_t count;
    // Driver mode.
    gdriver* driver = nullptr;                     // not owned
    gptrArray<g2driverCommandEntry> driverEntries; // in file order; owned

private:
    int addDriverEntry(const gstr& value);
    // Takes the request over and chains it last, numbered when the list counts.
    void append(g2portRequest* request);
};
