#include "definition/gstationState.h"

#include "network/gremoteStation.h"

std::atomic<int32_t> gstationIsOpen{0};
uint8_t gstationStamp[gfile::stampSize] = {};

namespace {
std::atomic<int32_t> stationListCounter{0};
}

int32_t getStationChangeCounter()
{
    return stationListCounter.load();
}

void advanceStationChangeCounters()
{
    advanceLocalStationGeneration();
    ++stationListCounter;
}
