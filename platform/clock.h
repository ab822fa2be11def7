#pragma once
// The one clock of the system: a 32-bit millisecond tick count and the wall clock.
// Tests install a manual clock so that no test sleeps to wait for a schedule.
#include <atomic>
#include <cstdint>

// Wall-clock time as 100 ns units since 1601-01-01 UTC.
using gfileTime = int64_t;

class gclock {
public:
    virtual ~gclock() = default;
    virtual uint32_t tickCount() = 0;
    virtual gfileTime now() = 0;
    // How long a timed wait may go without looking at the clock again (ms): the system's time
    // passes by itself, so a wait may sleep its whole length; a clock that a test moves by hand
    // must be looked at often.
    virtual uint32_t longestBlindWait() { return 0xFFFFFFFF; }

    // The clock in force; the system clock unless a test installed another.
    static gclock& current();
    // Installs a clock (null restores the system clock); returns the previous one.
    static gclock* install(gclock* clock);
};

class gsystemClock : public gclock {
public:
    uint32_t tickCount() override;
    gfileTime now() override;
};

// A clock that moves only when told to. The test's thread sets and advances it while worker
// threads read it, so both fields are atomic (each on its own: a reader may see the tick count
// of one advance and the wall clock of the one before).
class gmanualClock : public gclock {
public:
    uint32_t tickCount() override { return ticks.load(); }
    gfileTime now() override { return wall.load(); }
    uint32_t longestBlindWait() override { return 10; }
    void advance(uint32_t ms)
    {
        ticks += ms;
        wall += static_cast<gfileTime>(ms) * 10000;
    }
    std::atomic<uint32_t> ticks{0};
    std::atomic<gfileTime> wall{0};
};

uint32_t getTickCount();
gfileTime getSystemFileTime();
// Converts between Unix time (seconds and nanoseconds) and the 1601-based scale.
gfileTime fileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
int64_t unixSecondsFromFileTime(gfileTime t);
