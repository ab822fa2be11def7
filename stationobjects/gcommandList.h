#pragma once
// An ordered list of port requests read from the station file: a port's POLLING_SEQUENCE
// (mode 0, entries numbered from 0) or a device's INIT_SEQUENCE (mode 1, not numbered). The
// list owns its requests; they are chained in file order through their next links.
#include <cstdint>

#include "definition/gparseObject.h"

class g2portRequest;
class jserialPort;

class gcommandList : public gparseObject {
public:
    static constexpr int32_t portMode = 0;
    static constexpr int32_t deviceMode = 1;

    gcommandList(int32_t mode, jserialPort* owner) : mode(mode), owner(owner), count(mode == portMode ? 0 : -1) {}
    ~gcommandList() override;

    int setAttribute(int32_t token, const gstr& value) override;
    // Complete only with at least one entry.
    int isComplete() override { return first != nullptr; }

    void prepareCommands();
    // Gives each entry, in list order, the next first-initialisation and re-initialisation
    // positions of the counters that are given.
    void numberEntries(int32_t* firstCounter, int32_t* reinitCounter);

    int32_t mode;
    jserialPort* owner;  // not owned
    g2portRequest* first = nullptr;
    g2portRequest* last = nullptr;
    int32_t count;
};
