#pragma once
// A manual clock in force for a scope: the one clock moves only when the test advances it, and
// the clock in force before comes back at the scope's end.
#include "platform/clock.h"

class manualClockScope {
public:
    manualClockScope() : previous(gclock::install(&clock)) {}
    ~manualClockScope() { gclock::install(previous); }
    manualClockScope(const manualClockScope&) = delete;
    manualClockScope& operator=(const manualClockScope&) = delete;
    gmanualClock clock;

private:
    gclock* previous;
};
