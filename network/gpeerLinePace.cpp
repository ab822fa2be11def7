/*
 * Decides whether a due line is written, counted or replaced by the others' line. A known address
 * and reason is judged by the time since its own last line; an unknown one takes a free or expired
 * place, or else is paced together with the other newcomers.
 */
#include "network/gpeerLinePace.h"

#include <algorithm>

#include "platform/clock.h"

namespace {
// Counts stop at the maximum, since a wrap would make a huge count read as a small one.
uint32_t plusOne(uint32_t count) { return count == UINT32_MAX ? count : count + 1; }

uint32_t sum(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }
}

gpeerLinePace::verdict gpeerLinePace::offer(uint32_t address, peerLine why)
{
    const uint32_t now = gclock::current().tickCount();
    // Ticks wrap after 49 days: only differences are compared.
    auto found = std::find_if(keys.begin(), keys.end(), [&](const key& k) { return k.address == address && k.why == why; });
    if (found != keys.end()) {
        // With lines at 0, 100, 200 and 310 s, the first is written, two are counted, and the last
        // is written with untold 2 and since 310000.
        const uint32_t since = now - found->writtenAt;
        if (since < paceMs) {
            found->untold = plusOne(found->untold);
            return {};
        }
        const verdict told{outcome::line, found->untold, since};
        found->writtenAt = now;
        found->untold = 0;
        return told;
    }
    if (keys.size() >= keysKept) {
        // Ages are compared, not ticks: after a wrap the smallest tick need not be the oldest.
        auto oldest = std::max_element(keys.begin(), keys.end(),
                                       [&](const key& a, const key& b) { return now - a.writtenAt < now - b.writtenAt; });
        if (now - oldest->writtenAt < paceMs)
            return offerToOthers(now);
        othersUntold = sum(othersUntold, oldest->untold);
        keys.erase(oldest);
    }
    keys.push_back({address, why, now, 0});
    return {outcome::line, 0, 0};
}

gpeerLinePace::verdict gpeerLinePace::offerToOthers(uint32_t now)
{
    othersUntold = plusOne(othersUntold);
    // The flag tells "never written" apart from a line written at tick 0, so the first one goes
    // out at once.
    const uint32_t since = othersWritten ? now - othersWrittenAt : 0;
    if (othersWritten && since < paceMs)
        return {};
    const verdict told{outcome::othersLine, othersUntold, since};
    othersWritten = true;
    othersWrittenAt = now;
    othersUntold = 0;
    return told;
}

void gpeerLinePace::forget()
{
    keys.clear();
    othersWritten = false;
    othersUntold = 0;
}
