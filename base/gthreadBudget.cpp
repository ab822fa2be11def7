/*
 * Counts the threads held by ports and by each kind of program against one bound, and decides
 * whether one more may start. take and wouldTake ask the same check and differ only in the
 * counting; giveBack undoes a take. The methods that touch the counts lock the account first,
 * while check and keptLocked run with the lock already held, since a std::mutex cannot be taken
 * twice by one thread.
 */
#include "base/gthreadBudget.h"

#include "base/gsettings.h"
#include "platform/thread.h"

namespace {
size_t indexOf(threadHolder holder) { return static_cast<size_t>(holder); }
}

gthreadBudget& gthreadBudget::station()
{
    static gthreadBudget budget;
    return budget;
}

int32_t gthreadBudget::defaultForThisProcess()
{
    const uint64_t system = systemThreadLimit();
    // Compared in 64 bits, so the cast below cannot overflow. A limit of 100 gives 50, one of 20
    // gives 10 raised to 16, and 0 gives the default.
    if (system == 0 || system / 2 >= static_cast<uint64_t>(defaultBound))
        return defaultBound;
    const auto half = static_cast<int32_t>(system / 2);
    return half < lowestBound ? lowestBound : half;
}

int32_t gthreadBudget::bound() const
{
    std::lock_guard<std::mutex> hold(lock);
    return most;
}

void gthreadBudget::setBound(int32_t threads)
{
    std::lock_guard<std::mutex> hold(lock);
    // Lowering the bound below what is held takes no place away; take refuses until enough have
    // been given back.
    most = threads;
}

int32_t gthreadBudget::held() const
{
    std::lock_guard<std::mutex> hold(lock);
    return total;
}

int32_t gthreadBudget::heldBy(threadHolder holder) const
{
    std::lock_guard<std::mutex> hold(lock);
    return heldByKind[indexOf(holder)];
}

int32_t gthreadBudget::keptLocked(threadHolder holder) const { return holder == threadHolder::port ? 0 : keptPerKind(most); }

int32_t gthreadBudget::keptFor(threadHolder holder) const
{
    std::lock_guard<std::mutex> hold(lock);
    return keptLocked(holder);
}

gthreadBudget::shortage gthreadBudget::check(threadHolder holder) const
{
    if (total >= most)
        return shortage::bound;
    // A kind below its keep needs only a free place in the bound. Ports keep none, so they always
    // go on to the sum below.
    if (heldByKind[indexOf(holder)] < keptLocked(holder))
        return shortage::none;
    // What the other kinds keep and do not use yet stays theirs.
    int32_t keptForOthers = 0;
    for (size_t k = 0; k < threadHolderKinds; ++k) {
        const auto other = static_cast<threadHolder>(k);
        if (other != holder && heldByKind[k] < keptLocked(other))
            keptForOthers += keptLocked(other) - heldByKind[k];
    }
    // With a bound of 256 and no program running, ports get their 208th place (207 + 48 < 256) but
    // not a 209th.
    return total + keptForOthers < most ? shortage::none : shortage::keptKind;
}

gthreadBudget::shortage gthreadBudget::take(threadHolder holder)
{
    std::lock_guard<std::mutex> hold(lock);
    const shortage refused = check(holder);
    if (refused == shortage::none) {
        ++total;
        ++heldByKind[indexOf(holder)];
    }
    return refused;
}

// The answer may be out of date once the lock is released, so a later take can still refuse.
gthreadBudget::shortage gthreadBudget::wouldTake(threadHolder holder) const
{
    std::lock_guard<std::mutex> hold(lock);
    return check(holder);
}

bool gthreadBudget::isBelowItsKeep(threadHolder holder) const
{
    std::lock_guard<std::mutex> hold(lock);
    return heldByKind[indexOf(holder)] < keptLocked(holder);
}

void gthreadBudget::giveBack(threadHolder holder)
{
    std::lock_guard<std::mutex> hold(lock);
    // Never below zero, whatever a caller gives back twice.
    int32_t& mine = heldByKind[indexOf(holder)];
    if (mine > 0) {
        --mine;
        --total;
    }
}

namespace {
constexpr const gsetting& stationThreads = setting(gsettingPlace::settings, "StationThreads");
// setBound checks nothing itself, so the setting's limits must agree with the account's.
static_assert(stationThreads.bounds.lowest == gthreadBudget::lowestBound &&
              stationThreads.bounds.highest == gthreadBudget::highestBound);
// Six kinds of program keep their places inside the lowest bound, and leave the ports some.
static_assert(static_cast<int32_t>(threadHolderKinds - 1) * gthreadBudget::keptPerKind(gthreadBudget::lowestBound) <
              gthreadBudget::lowestBound);
} // namespace

void loadStationThreadsSetting()
{
    gthreadBudget::station().setBound(readSetting(stationThreads, gthreadBudget::defaultForThisProcess()));
}
