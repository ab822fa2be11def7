#include "platform/dialogunits.h"

#include <atomic>

namespace {
// One word, so that a reader never sees X of one measure with Y of another.
std::atomic<uint64_t> units{0};
}

gdialogUnits dialogUnits()
{
    const uint64_t both = units.load();
    return {static_cast<int32_t>(static_cast<uint32_t>(both >> 32)), static_cast<int32_t>(static_cast<uint32_t>(both))};
}

void setDialogUnits(gdialogUnits measured)
{
    units.store(static_cast<uint64_t>(static_cast<uint32_t>(measured.x)) << 32 | static_cast<uint32_t>(measured.y));
}
