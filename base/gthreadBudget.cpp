#include "base/gthreadBudget.h"

#include "base/gregistryKey.h"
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

void loadStationThreadsSetting()
{
    gthreadBudget::station().setBound(readRangedSetting(gregistryKey(gstr("Settings")), gstr("StationThreads"),
                                                        gthreadBudget::defaultForThisProcess(),
                                                        {gthreadBudget::lowestBound, gthreadBudget::highestBound}));
}
