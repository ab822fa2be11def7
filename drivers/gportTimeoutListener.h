#pragma once
// What follows the time-out state of a port or of a device (a bistate register whose source it
// is). Lists of listeners are made while the station file is read and walked on the
// request-queue thread.
#include <cstdint>
#include <vector>

class gportTimeoutListener {
public:
    virtual ~gportTimeoutListener() = default;
    // 1 after an exchange had no reply in time (or the device's failure was reported), 0 after
    // a reply.
    virtual void setTimeoutState(int32_t timedOut) = 0;
    // The device was disabled (1): what it reported is not current until its next report; or
    // enabled (0).
    virtual void deviceActivity(int32_t) {}
};

using gtimeoutListenerList = std::vector<gportTimeoutListener*>;
