#pragma once
// What the console keeps about its open station besides the model: whether one is open, the
// stamp of its file, and the change counters that windows and references compare to notice that
// the station changed since they last looked. All of it is changed on the user-interface thread
// by the open and the close, and the counters also by the alarm counts on the model thread.
#include <atomic>
#include <cstdint>

#include "base/gfile.h"

// 1 from the end of a successful open until the close, else 0.
extern std::atomic<int32_t> gstationIsOpen;

// The SHA-1 stamp of the open station's file; all zeros while none is open or when it could not
// be made. Linked computers are offered the digest of the station's image instead, which tells
// them whether their cached copy is this station's (network/gstationImage.h).
extern uint8_t gstationStamp[gfile::stampSize];

// The two change counters are raised together when a station opens, when it closes, and when
// the station's unacknowledged-alarm count moves between zero and non-zero. They never go
// down. The first is the local station's generation that station references copy; the second
// is gnetworkChangeCount, read by the station list of the network window.
int32_t getStationChangeCounter();
void advanceStationChangeCounters();
