#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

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

// Worker threads read the manual clock while the test's thread moves it: every reading is one
// the test set, and they never go back (ThreadSanitizer shows the race of plain fields).
TEST(clock, ManualClockIsReadFromOtherThreads)
{
    gmanualClock manual;
    gclock* previous = gclock::install(&manual);
    std::atomic<bool> done{false};
    std::atomic<bool> wentBack{false};
    std::thread reader([&] {
        uint32_t last = 0;
        gfileTime lastWall = 0;
        while (!done.load()) {
            uint32_t now = getTickCount();
            gfileTime wall = getSystemFileTime();
            if (now < last || wall < lastWall || wall % 10000 != 0)
                wentBack = true;
            last = now;
            lastWall = wall;
        }
    });
    for (int i = 0; i < 100000; ++i)
        manual.advance(1);
    done = true;
    reader.join();
    EXPECT_FALSE(wentBack.load());
    EXPECT_EQ(100000u, getTickCount());
    gclock::install(previous);
}
