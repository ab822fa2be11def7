#pragma once
// A station the operator adds, in two steps: what the other threads must see as one step under
// the station lock, then, once that lock is released, what may write settings, start threads or
// wait for other locks.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gstr.h"
#include "network/gremoteStationView.h"

class gremoteStation;

// A computer the station is to try, in its order.
struct gaddedComputer {
    uint32_t address;
    gstr name;
};

// Names the station, gives it its computers and enters it in the table, under the station lock;
// false when a station of that name was entered meanwhile (made is then the caller's still).
bool enterAddedStation(std::unique_ptr<gremoteStation>& made, const gstr& name, const std::vector<gaddedComputer>& computers);
// Once entered, no lock held: its settings kept (remember) or deleted, its addresses saved
// first in the probe's list, the open station's links that name it attached, its link threads
// started.
void startAddedStation(gremoteStation& station, bool remember, const gremoteStationSettings& values);
