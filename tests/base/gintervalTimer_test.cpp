/*
 * Tests interval timers on their own and under the running timer service. The table test passes
 * check() a made-up time, while the later tests add timers, start the service and wait for its
 * firings. Timers must join before the service starts, and stopping it empties the list again.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "base/gintervalTimer.h"
#include "platform/clock.h"
#include "support/waitUntil.h"

namespace {

class countingTimer : public gintervalTimer {
public:
    explicit countingTimer(int32_t interval) : gintervalTimer(interval) {}
    void fire() override { ++fired; }
    // Atomic because a test polls it while the service may be firing the timer.
    std::atomic<int> fired{0};
};

class manualClockScope {
public:
    // install() hands back the clock it replaces, which the destructor puts back.
    manualClockScope() { previous = gclock::install(&clock); }
    ~manualClockScope() { gclock::install(previous); }
    gmanualClock clock;

private:
    gclock* previous;
};

TEST(gintervalTimer, ALateTimerFiresOnceAndKeepsItsPhaseAcrossTheWrap)
{
    struct row {
        const char* what;
        uint32_t due;
        uint32_t now;
        int fired;
        uint32_t nextDue;
        // check() lowers the caller's wait to the time left until the next due time. Due at 100
        // and checked at 450, the timer moves to 500 and the wait becomes 50.
        uint32_t wait; // from a longest interval of 1000
    } rows[] = {
        {"not yet due", 100, 40, 0, 100, 60},
        {"due now", 100, 100, 1, 200, 100},
        {"three periods and a half late", 100, 450, 1, 500, 50},
        {"exactly three periods late", 100, 400, 1, 500, 100},
        {"before the wrap", 0xFFFFFFF0u, 0xFFFFFFEFu, 0, 0xFFFFFFF0u, 1},
        {"after the wrap", 0xFFFFFFF0u, 0x10u, 1, 0x54u, 0x44u},
        {"wrapped while late", 0xFFFFFF00u, 0x150u, 1, 0x158u, 8},
    };
    for (const row& r : rows) {
        countingTimer t(100);
        t.due = r.due;
        uint32_t wait = 1000;
        t.check(r.now, wait);
        EXPECT_EQ(r.fired, t.fired) << r.what;
        EXPECT_EQ(r.nextDue, t.due) << r.what;
        EXPECT_EQ(r.wait, wait) << r.what;
    }
}

TEST(gintervalTimer, OnlyRealIntervalsJoinAndOnlyWhileStopped)
{
    countingTimer unset(gintervalTimer::noInterval), zero(0), negative(-5);
    EXPECT_FALSE(unset.add(0));
    EXPECT_FALSE(zero.add(0));
    EXPECT_FALSE(negative.add(1));
    // An empty service starts nothing and stops at once.
    EXPECT_EQ(0, startTimerService());
    EXPECT_FALSE(isTimerServiceRunning());
    stopTimerService();
}

TEST(gintervalTimer, FirstFiringsFollowFireAtOnceOnTheManualClock)
{
    manualClockScope scope;
    scope.clock.ticks = 0xFFFFFF00u; // the service's periods cross the wrap
    countingTimer atOnce(1000), later(1000);
    ASSERT_TRUE(atOnce.add(1));
    ASSERT_TRUE(later.add(0));
    ASSERT_EQ(1, startTimerService());
    countingTimer stranger(1000);
    EXPECT_FALSE(stranger.add(1)) << "the list is closed while the service runs";

    ASSERT_TRUE(waitUntil([&] { return atOnce.fired == 1; }));
    EXPECT_EQ(0, later.fired);
    // The first period must pass in full: 999 ticks leave later silent, and the 1000th fires it.
    scope.clock.advance(999);
    EXPECT_EQ(0, later.fired);
    scope.clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return later.fired == 1 && atOnce.fired == 2; }));
    // Both timers are due at 2000 after the start. The jump to 4500 passes 2000, 3000 and 4000,
    // yet each fires once.
    scope.clock.advance(3500);
    ASSERT_TRUE(waitUntil([&] { return later.fired == 2; }));
    EXPECT_EQ(3, atOnce.fired) << "three periods late: one firing";

    stopTimerService();
    EXPECT_FALSE(isTimerServiceRunning());
    EXPECT_EQ(nullptr, atOnce.next);
    EXPECT_EQ(nullptr, later.next);
}

TEST(gintervalTimer, RescheduleWakesALongSleep)
{
    countingTimer slow(600000);
    ASSERT_TRUE(slow.add(0));
    ASSERT_EQ(1, startTimerService());
    // With add(0) the first firing is a whole interval away, so one within the wait limit must
    // come from this call.
    slow.reschedule(1);
    EXPECT_TRUE(waitUntil([&] { return slow.fired == 1; }, 5000));
    stopTimerService();
}

}
