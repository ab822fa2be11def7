/*
 * Keeps a refusal count and current delay per origin, in one map under one mutex. Counting a
 * refusal only computes the delay; the caller then sits it out in wait or turns tries away through
 * holding. A success erases the record.
 */
#include "network/gsignOnGuard.h"

#include <algorithm>

uint32_t gsignOnGuard::refused(const std::string& origin)
{
    gfileTime now = gclock::current().now();
    gmutexLock hold(lock);
    record& r = origins[origin];
    if (r.refusals > 0 && now - r.last >= quietTime)
        r.refusals = 0;
    r.last = now;
    ++r.refusals;
    r.delayStart = gclock::current().tickCount();
    r.delay = 0;
    if (r.refusals <= freeRefusals)
        return 0;
    // The fourth refusal gives 0 doublings, so 1000 ms; the ninth gives 5, and 32000 is cut to
    // 30000. Capping at 5 keeps the shift from overflowing.
    int32_t doublings = std::min(r.refusals - freeRefusals - 1, 5);
    r.delay = std::min(firstDelay << doublings, longestDelay);
    return r.delay;
}

bool gsignOnGuard::holding(const std::string& origin)
{
    uint32_t ticks = gclock::current().tickCount();
    gmutexLock hold(lock);
    auto found = origins.find(origin);
    // Unsigned subtraction stays right when the tick count wraps past zero.
    return found != origins.end() && ticks - found->second.delayStart < found->second.delay;
}

void gsignOnGuard::succeeded(const std::string& origin)
{
    gmutexLock hold(lock);
    origins.erase(origin);
}

void gsignOnGuard::forget()
{
    gmutexLock hold(lock);
    origins.clear();
}

void gsignOnGuard::wait(uint32_t milliseconds, uint32_t start)
{
    // Waits on the one clock, in steps no longer than it allows, so that a manual clock ends
    // the wait when it is moved.
    gevent never;
    never.reset();
    gclock& clock = gclock::current();
    for (;;) {
        uint32_t passed = clock.tickCount() - start;
        if (passed >= milliseconds)
            return;
        // Nothing sets this event, so only the timeout ends each step.
        never.wait(gtimeout(std::min(milliseconds - passed, clock.longestBlindWait())));
    }
}
