/*
 * Answers time questions through the installed clock, or the system clock when none is installed.
 * The free functions look the clock up on each call, so a newly installed one takes effect at the
 * next question.
 */
#include "platform/clock.h"

#include <atomic>
#include <time.h>

namespace {
constexpr int64_t unixEpochIn1601 = 11644473600LL; // seconds from 1601-01-01 to 1970-01-01

std::atomic<gclock*> installed{nullptr};

// Never destroyed: threads and static destructors still ask the time while the program exits.
gsystemClock& systemClock()
{
    static gsystemClock* const clock = new gsystemClock;
    return *clock;
}
}

gclock& gclock::current()
{
    gclock* c = installed.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

gclock* gclock::install(gclock* clock)
{
    gclock* previous = installed.exchange(clock, std::memory_order_acq_rel);
    // Never null: an empty slot is reported as the system clock, so the result can be installed
    // again later.
    return previous ? previous : &systemClock();
}

uint32_t gsystemClock::tickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cut to 32 bits makes the count wrap to 0 every 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

gfileTime gsystemClock::now()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return fileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

uint32_t getTickCount() { return gclock::current().tickCount(); }
gfileTime getSystemFileTime() { return gclock::current().now(); }

gfileTime fileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    return (seconds + unixEpochIn1601) * 10000000LL + nanoseconds / 100;
}

int64_t unixSecondsFromFileTime(gfileTime t)
{
    int64_t s = t / 10000000LL;
    // Division truncates toward zero, so a negative remainder steps down: t = -1 gives 0, then -1.
    if (t % 10000000LL < 0)
        --s;
    return s - unixEpochIn1601;
}
