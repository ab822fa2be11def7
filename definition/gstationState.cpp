/*
 * Keeps the open mark and file stamp, and raises both change counters in one call; the getter
 * reads the network one.
 */
#include "definition/gstationState.h"

#include "network/gnetworkChangeCounts.h"
#include "network/gremoteStationView.h"

std::atomic<int32_t> gstationIsOpen{0};
uint8_t gstationStamp[gfile::stampSize] = {};

int32_t getStationChangeCounter() { return gnetworkChangeCount.load(); }

void advanceStationChangeCounters()
{
    advanceLocalStationGeneration();
    advanceNetworkChangeCount();
}
