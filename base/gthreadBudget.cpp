#include "base/gthreadBudget.h"

#include "base/gsettings.h"
#include "platform/thread.h"

gthreadBudget& gthreadBudget::station()
{
    static gthreadBudget budget;
    return budget;
}

int32_t gthreadBudget::defaultForThisProcess()
{
    const uint64_t system = systemThreadLimit();
    if (system == 0 || system / 2 >= static_cast<uint64_t>(defaultBound))
        return defaultBound;
    const auto half = static_cast<int32_t>(system / 2);
    return half < lowestBound ? lowestBound : half;
}

bool gthreadBudget::take()
{
    int32_t now = taken.load();
    do {
        if (now >= most.load())
            return false;
    } while (!taken.compare_exchange_weak(now, now + 1));
    return true;
}

void gthreadBudget::giveBack()
{
    int32_t now = taken.load();
    // Never below zero, whatever a caller gives back twice.
    while (now > 0 && !taken.compare_exchange_weak(now, now - 1)) {
    }
}

namespace {
constexpr const gsetting& stationThreads = setting(gsettingPlace::settings, "StationThreads");
static_assert(stationThreads.bounds.lowest == gthreadBudget::lowestBound &&
              stationThreads.bounds.highest == gthreadBudget::highestBound);
} // namespace

void loadStationThreadsSetting()
{
    gthreadBudget::station().setBound(readSetting(stationThreads, gthreadBudget::defaultForThisProcess()));
}
