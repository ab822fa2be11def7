#include "network/gremoteStation.h"

namespace {
std::atomic<int32_t> localGeneration{0};
}

int32_t getLocalStationGeneration()
{
    return localGeneration.load();
}

void advanceLocalStationGeneration()
{
    ++localGeneration;
}
