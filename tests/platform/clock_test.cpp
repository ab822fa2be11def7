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
    // Each reading at or after the one before, wrapping aside (a step back would read as
    // almost the whole 32-bit range forward).
    uint32_t last = system.tickCount();
    for (int i = 0; i < 1000; ++i) {
        const uint32_t now = system.tickCount();
        ASSERT_LT(static_cast<uint32_t>(now - last), 0x80000000u);
        last = now;
    }
    // Between two readings of the system's own wall clock (which may lag by a tick of its own).
    const int64_t before = std::time(nullptr);
    const int64_t seconds = unixSecondsFromFileTime(system.now());
    const int64_t after = std::time(nullptr);
    EXPECT_LE(before, seconds);
    EXPECT_LE(seconds, after + 1);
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
