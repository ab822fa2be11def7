#pragma once
// What the network window shows may have changed since a list last looked: the two counters
// only go up, and the lists remember the value they drew from and compare it. The lists read
// them through const references; only the model moves them, through the two functions below.
//
// gnetworkChangeCount: the station list (a station opened or closed here, a linked station's
// link up or down, entered, ended or taken out, and the unacknowledged alarms of this station
// or of a linked one appearing or all gone).
// glinkChangeCount: the connection list (a linked station's link up or down, entered, ended or
// taken out).
#include <atomic>
#include <cstdint>

extern const std::atomic<int32_t>& gnetworkChangeCount;
extern const std::atomic<int32_t>& glinkChangeCount;

// The station list's counter alone.
void advanceNetworkChangeCount();
// A link came up or went down, or a linked station came or went: both counters.
void advanceLinkChangeCounts();
