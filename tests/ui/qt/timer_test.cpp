/*
 * Checks that a periodic timer calls its function repeatedly, stops when destroyed and stays
 * inactive for a zero or negative period.
 */
#include <gtest/gtest.h>

#include "ui/qt/timer.h"
#include "support/qt/uiharness.h"

TEST(periodicTimer, RunsAgainAndAgainWhileItLivesAndNeverWithoutAPeriod)
{
    int runs = 0;
    {
        gperiodicTimer timer(2, [&] { ++runs; });
        EXPECT_TRUE(timer.active());
        // Leaves at the third run; the 1000 rounds bound the loop if the timer never fires.
        for (int i = 0; i < 1000 && runs < 3; ++i)
            processEventsFor(2);
        EXPECT_GE(runs, 3);
    }
    const int before = runs;
    processEventsFor(20);
    EXPECT_EQ(before, runs) << "gone with the object";

    for (int period : {0, -5}) {
        gperiodicTimer idle(period, [&] { ++runs; });
        EXPECT_FALSE(idle.active());
        processEventsFor(10);
    }
    EXPECT_EQ(before, runs);
}
