#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/clock.h"

namespace {
constexpr gfileTime unixEpoch = 116444736000000000LL; // 1970-01-01 in 100 ns units since 1601
}

TEST(clock, FileTimesCountFrom1601)
{
    EXPECT_EQ(unixEpoch, fileTimeFromUnix(0, 0));
    EXPECT_EQ(unixEpoch + 10000000 + 5, fileTimeFromUnix(1, 500));
    EXPECT_EQ(0, fileTimeFromUnix(-11644473600LL, 0));
    struct {
        gfileTime t;
        int64_t seconds;
    } cases[] = {
        {unixEpoch, 0},
        {unixEpoch + 9999999, 0},
        {unixEpoch + 10000000, 1},
        // Before 1970 the seconds round down, not towards zero.
        {unixEpoch - 1, -1},
        {unixEpoch - 10000000, -1},
        {unixEpoch - 10000001, -2},
        {0, -11644473600LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.seconds, unixSecondsFromFileTime(c.t)) << c.t;
}

TEST(clock, ManualClockReplacesTheSystemClock)
{
    gmanualClock manual;
    manual.ticks = 0xFFFFFFF0u;
    manual.wall = unixEpoch;
    gclock* previous = gclock::install(&manual);
    EXPECT_EQ(0xFFFFFFF0u, getTickCount());
    EXPECT_EQ(unixEpoch, getSystemFileTime());
    manual.advance(0x20);
    // The 32-bit tick count wraps as the platform's did.
    EXPECT_EQ(0x10u, getTickCount());
    EXPECT_EQ(unixEpoch + 0x20 * 10000, getSystemFileTime());
    EXPECT_EQ(&manual, gclock::install(previous));
    EXPECT_EQ(previous, &gclock::current());
}

TEST(clock, SystemClockFollowsTheWallAndNeverGoesBack)
{
    gsystemClock system;
    uint32_t t0 = system.tickCount();
    uint32_t t1 = system.tickCount();
    EXPECT_LE(static_cast<uint32_t>(t1 - t0), 1000u);
    int64_t seconds = unixSecondsFromFileTime(system.now());
    EXPECT_LE(std::llabs(seconds - static_cast<int64_t>(std::time(nullptr))), 2);
}
