/*
 * Paces lines by a credit that grows with the clock and shrinks with each line paid for. Offering
 * a line, settling the count and asking for rest all refill first, so the credit is current before
 * it is compared. It is kept in bytes times milliseconds per hour, between nothing and a full
 * burst.
 */
#include "network/glinkJournalBudget.h"

#include <algorithm>

#include "base/plog.h"
#include "platform/clock.h"

void glinkJournalBudget::fitTo(uint32_t journalLimitBytes)
{
    const uint32_t limit = journalLimitBytes > 0 ? journalLimitBytes : plog::defaultSizeLimit;
    // Zero only in the constructor's call: the floor below keeps burst at 192 or more, enough for
    // a full budget to pay for a count line.
    const bool first = burst == 0;
    perHour = std::max<uint32_t>(limit / 16, 1);
    burst = std::max<uint32_t>(limit / 32, countLineBytes);
    // A new limit changes the pace, never what was spent: a link that reconnects starts where it
    // stood.
    const uint64_t full = uint64_t{burst} * msPerHour;
    credit = first ? full : std::min(credit, full);
}

void glinkJournalBudget::refill()
{
    const uint32_t now = gclock::current().tickCount();
    if (!started) {
        started = true;
        refilledAt = now;
        return;
    }
    const uint64_t full = uint64_t{burst} * msPerHour;
    // Ticks wrap after 49 days; a longer pause than a refill from nothing is a refill.
    const uint64_t elapsed = now - refilledAt;
    refilledAt = now;
    const uint64_t missing = full - credit;
    // With a limit of 2097152 bytes, an empty credit misses 65536 * 3600000, which at 131072 an
    // hour takes 1800000 ms. Past that it is set to full, so the product can neither overflow nor
    // exceed the burst.
    credit = elapsed >= missing / perHour + 1 ? full : credit + elapsed * perHour;
}

bool glinkJournalBudget::pays(uint64_t bytes)
{
    const uint64_t cost = bytes * msPerHour;
    if (credit < cost)
        return false;
    credit -= cost;
    return true;
}

uint32_t glinkJournalBudget::tellDropped()
{
    const uint32_t told = dropped;
    dropped = 0;
    return told;
}

glinkJournalBudget::verdict glinkJournalBudget::offer(uint32_t lineBytes)
{
    refill();
    // Line and count are paid together or not at all: after drops, a 100-byte line costs 292.
    const uint64_t cost = uint64_t{lineBytes} + (dropped > 0 ? countLineBytes : 0);
    if (pays(cost))
        return {true, tellDropped()};
    if (dropped < UINT32_MAX)
        ++dropped;
    droppedSinceHeartbeat = true;
    return {};
}

uint32_t glinkJournalBudget::settle(moment when)
{
    refill();
    const bool floodGoesOn = droppedSinceHeartbeat && when == moment::heartbeat;
    droppedSinceHeartbeat = false;
    if (dropped == 0 || floodGoesOn || !pays(countLineBytes))
        return 0;
    return tellDropped();
}

bool glinkJournalBudget::atRest()
{
    refill();
    return dropped == 0 && credit == uint64_t{burst} * msPerHour;
}
