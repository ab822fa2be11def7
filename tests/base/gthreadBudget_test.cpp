#include <gtest/gtest.h>

#include "base/gthreadBudget.h"

// Each kind of program keeps a thirty-second of the bound, one place at least, that the ports
// and the other kinds never take: ports beyond the rest are refused, and each kind still finds
// its own places. A place given back is its kind's again.
TEST(gthreadBudget, EachKindOfProgramKeepsItsPlaces)
{
    const threadHolder programs[] = {threadHolder::startUpProgram, threadHolder::startedProgram, threadHolder::timerProgram,
                                     threadHolder::eventProgram,   threadHolder::remoteProgram,  threadHolder::operatorProgram};
    struct row {
        int32_t bound;
        int32_t kept; // by each kind of program
    } rows[] = {{16, 1}, {256, 8}, {65536, 2048}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.bound);
        gthreadBudget budget;
        budget.setBound(r.bound);
        int32_t ports = 0;
        while (budget.take(threadHolder::port) == gthreadBudget::shortage::none)
            ++ports;
        EXPECT_EQ(r.bound - 6 * r.kept, ports);
        EXPECT_EQ(gthreadBudget::shortage::keptKind, budget.take(threadHolder::port));
        for (threadHolder kind : programs) {
            EXPECT_EQ(r.kept, budget.keptFor(kind));
            for (int32_t i = 0; i < r.kept; ++i)
                ASSERT_EQ(gthreadBudget::shortage::none, budget.take(kind));
        }
        EXPECT_EQ(r.bound, budget.held());
        EXPECT_EQ(gthreadBudget::shortage::bound, budget.take(threadHolder::timerProgram));

        budget.giveBack(threadHolder::timerProgram);
        budget.giveBack(threadHolder::port);
        EXPECT_EQ(gthreadBudget::shortage::none, budget.take(threadHolder::eventProgram)) << "the port's place is shared";
        EXPECT_EQ(gthreadBudget::shortage::keptKind, budget.take(threadHolder::eventProgram));
        EXPECT_EQ(gthreadBudget::shortage::none, budget.take(threadHolder::timerProgram));
        EXPECT_EQ(r.kept + 1, budget.heldBy(threadHolder::eventProgram));
    }
}
