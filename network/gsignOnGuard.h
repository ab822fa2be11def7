#pragma once
// Slows down password guessing: each origin (the local operator, a peer address, a bus port)
// has three refusals answered at once; every further one waits 1 s, then 2, 4... up to 30 s.
// A success, or ten minutes without a refusal, starts the origin again. The caller waits
// outside the sign-on lock, so a guesser never keeps anyone else from signing on.
//
// An origin that must answer at once (a bus port answers every frame before it reads the
// next) does not wait: it asks `holding` first, and a try made while the delay of its last
// refusal runs is refused without being looked at and without being counted.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "platform/clock.h"

class gsignOnGuard {
public:
    static constexpr int32_t freeRefusals = 3;
    static constexpr uint32_t firstDelay = 1000; // ms
    static constexpr uint32_t longestDelay = 30000;
    static constexpr gfileTime quietTime = 10LL * 60 * 10000000; // ten minutes in 100 ns units

    // Counts a refusal at the clock's time; answers how long (ms) the answer must wait.
    uint32_t refused(const std::string& origin);
    void succeeded(const std::string& origin);
    // True while the delay that the origin's last refusal asked for has not passed.
    bool holding(const std::string& origin);
    // Every origin starts again.
    void forget();
    // Waits that long on the system's one clock, counted from start: the tick count taken at
    // the refusal, so that time the clock moved before the wait began counts.
    static void wait(uint32_t milliseconds, uint32_t start);

private:
    struct record {
        int32_t refusals = 0;
        gfileTime last = 0;
        // The delay asked for at the last refusal, on the tick count (which no clock setting moves).
        uint32_t delayStart = 0;
        uint32_t delay = 0;
    };
    gmutex lock{glockRank::signOnGuard};
    std::unordered_map<std::string, record> origins;
};
