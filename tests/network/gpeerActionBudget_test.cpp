#include <gtest/gtest.h>

#include "base/plog.h"
#include "network/gpeerActionBudget.h"
#include "network/gpeerLinePace.h"
#include "support/manualClockScope.h"

namespace {

constexpr uint32_t lineBytes = 110;
constexpr uint32_t minute = 60000;

}

// At the default journal size, a quarter of a followed station's share: 16 KB at once, then
// 32 KB an hour.
TEST(gpeerActionBudget, APeersShareIsAQuarterOfAStations)
{
    EXPECT_EQ(16u * 1024, gpeerActionBudget::burstBytes());
    EXPECT_EQ(32u * 1024, gpeerActionBudget::bytesPerHour());
}

// Every line an operator makes from another computer says who did what here: a shift's worth of
// commands at once, then one every 15 s for two hours, are all written.
TEST(gpeerActionBudget, WhatAPersonDoesIsWrittenWhole)
{
    manualClockScope time;
    gpeerActionBudget budget;
    constexpr uint32_t peer = 0x0A00007F;
    for (int i = 0; i < 100; ++i) {
        const gpeerActionBudget::verdict told = budget.offer(peer, lineBytes);
        ASSERT_TRUE(told.write) << i;
    }
    for (int i = 0; i < 2 * 240; ++i) {
        time.clock.advance(15000);
        const gpeerActionBudget::verdict told = budget.offer(peer, lineBytes);
        ASSERT_TRUE(told.write) << i;
        EXPECT_EQ(0u, told.dropped);
    }
    EXPECT_EQ(0u, budget.connectionEnded(peer).dropped);
}

// A peer that asks without end: beyond its budget its lines are counted, and the count is told
// before its next line written, or as one of its connections ends, once in a pace at most, or as
// the server's sessions close.
TEST(gpeerActionBudget, BeyondItsBudgetAPeersLinesAreCountedAndTheCountTold)
{
    manualClockScope time;
    gpeerActionBudget budget;
    constexpr uint32_t peer = 0x0A00007F;
    const uint32_t burstLines = gpeerActionBudget::burstBytes() / lineBytes;
    // An hour of a line every 10 ms: the burst, and what an hour pays for.
    uint32_t written = 0;
    uint32_t dropped = 0;
    uint32_t told = 0;
    for (int i = 0; i < 360000; ++i) {
        time.clock.advance(10);
        const gpeerActionBudget::verdict verdict = budget.offer(peer, lineBytes);
        written += verdict.write ? 1 : 0;
        dropped += verdict.write ? 0 : 1;
        told += verdict.dropped;
        EXPECT_FALSE(verdict.others);
    }
    EXPECT_LE(written, (gpeerActionBudget::burstBytes() + gpeerActionBudget::bytesPerHour()) / lineBytes);
    EXPECT_GE(written, burstLines);
    EXPECT_EQ(
        dropped, told +
                     [&] {
                         // What is left untold goes with the connection's end, once the budget pays for its line.
                         time.clock.advance(minute);
                         const gpeerActionBudget::untold atEnd = budget.connectionEnded(peer);
                         EXPECT_EQ(peer, atEnd.address);
                         return atEnd.dropped;
                     }())
        << "every line not written is counted once";

    // A peer that connects for each request: at most one count a pace at its connections' ends.
    uint32_t counts = 0;
    for (int i = 0; i < 1000; ++i) {
        time.clock.advance(1000);
        budget.offer(peer, gpeerActionBudget::burstBytes());
        counts += budget.connectionEnded(peer).dropped > 0 ? 1 : 0;
    }
    EXPECT_LE(counts, 1000u * 1000 / gpeerLinePace::paceMs + 1);
    EXPECT_GE(counts, 1u);

    // The rest is told as the sessions close, once the budget pays for the line.
    budget.offer(peer, gpeerActionBudget::burstBytes());
    time.clock.advance(10 * minute);
    const std::vector<gpeerActionBudget::untold> closing = budget.sessionsClosed();
    ASSERT_EQ(1u, closing.size());
    EXPECT_EQ(peer, closing[0].address);
    EXPECT_GT(closing[0].dropped, 0u);
    EXPECT_TRUE(budget.sessionsClosed().empty()) << "told once";
}

// Peers that take a new address for each request spend at most addressesKept + 1 budgets
// between them, whatever their number; an address that asks little keeps its own.
TEST(gpeerActionBudget, PeersThatVaryTheirAddressesShareABoundedNumberOfBudgets)
{
    manualClockScope time;
    gpeerActionBudget budget;
    const uint32_t burst = gpeerActionBudget::burstBytes();
    uint32_t written = 0;
    uint32_t othersCounted = 0;
    for (uint32_t address = 1; address <= 1000; ++address) {
        const gpeerActionBudget::verdict first = budget.offer(address, burst);
        const gpeerActionBudget::verdict second = budget.offer(address, lineBytes);
        written += (first.write ? 1 : 0) + (second.write ? 1 : 0);
        othersCounted += second.others && !second.write ? 1 : 0;
    }
    EXPECT_EQ(gpeerActionBudget::addressesKept + 1, written) << "each kept address's burst, and the others' one";
    EXPECT_GT(othersCounted, 900u);
    const std::vector<gpeerActionBudget::untold> closing = [&] {
        time.clock.advance(60 * minute);
        return budget.sessionsClosed();
    }();
    ASSERT_EQ(gpeerActionBudget::addressesKept + 1, closing.size());
    EXPECT_TRUE(closing.back().others);
    EXPECT_EQ(2 * (1000u - gpeerActionBudget::addressesKept) - 1, closing.back().dropped)
        << "the newcomers' lines, but for the one burst that passed";

    // Once an address's budget is full again, a newcomer takes its place with a budget of its own.
    time.clock.advance(minute);
    const gpeerActionBudget::verdict newcomer = budget.offer(5000, lineBytes);
    EXPECT_TRUE(newcomer.write);
    EXPECT_FALSE(newcomer.others);
}
