#pragma once
// Requests that carry network register links to the request-queue thread, where the links'
// registers are changed. The links are not owned: they live as long as the open station, and
// the close stops the queue before it destroys them.
#include <cstdint>
#include <vector>

#include "base/grequest.h"

class gremoteRegisterLink;

class glistRequest : public grequest {
public:
    void add(gremoteRegisterLink* link) { links.push_back(link); }
    void add(const std::vector<gremoteRegisterLink*>& more) { links.insert(links.end(), more.begin(), more.end()); }

    std::vector<gremoteRegisterLink*> links;
};

// What the links' registers show while the remote register they follow gives them nothing:
// from the last link to the first.
class glinkErrorRequest : public glistRequest {
public:
    enum : int32_t {
        errorUntilValue = 0, // just attached: in error, unmasked, until the first value
        masked = 1,          // no remote station, or disconnected on request: masked automatically
        lost = 2,            // the link was lost: in error
    };
    explicit glinkErrorRequest(int32_t mode) : mode(mode) {}
    void execute() override;

    int32_t mode;
};

// A linked station's alarm situation for the links that follow it as a whole: whether any of
// its registers is in alarm, whether any waits for acknowledgement, and whether that is new.
class gstationAlarmsRequest : public glistRequest {
public:
    gstationAlarmsRequest(int32_t inAlarm, int32_t unacknowledged, int32_t changed)
        : inAlarm(inAlarm), unacknowledged(unacknowledged), changed(changed)
    {}
    void execute() override;

    int32_t inAlarm;
    int32_t unacknowledged;
    int32_t changed;
};
