#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/glockOrder.h"
#include "base/grankedMutex.h"
#include "base/gsyncObjects.h"

#if defined(MORVIK_LOCK_RANKS)

namespace {
struct wrongOrder {
    const char* name;
    std::function<void()> take;
    const char* message;
};

// Each row takes its locks and never releases them: the process ends at the wrong one.
const wrongOrder wrongOrders[] = {
    {"lowerRankAfterHigher",
     [] {
         static gmutex station{glockRank::station}, connection{glockRank::connection};
         station.lock();
         connection.lock();
     },
     "taking connection \\(70\\) while holding station \\(72\\)"},
    {"sameRankTwice",
     [] {
         static gmutex one{glockRank::connection}, other{glockRank::connection};
         one.lock();
         other.lock();
     },
     "taking connection \\(70\\) while holding connection \\(70\\)"},
    {"lowerThanAnyHeldNotOnlyTheLast",
     [] {
         static gmutex registry{glockRank::sessionRegistry}, watch{glockRank::deadlineWatch}, caller{glockRank::remoteCaller};
         registry.lock();
         watch.lock();
         // Taken again: recursive, it passes and leaves deadlineWatch the highest held.
         registry.lock();
         caller.lock();
     },
     "taking remoteCaller \\(65\\) while holding deadlineWatch \\(90\\)"},
    {"plainMutexUnderRecursive",
     [] {
         static gmutex watch{glockRank::deadlineWatch};
         static grankedMutex station{glockRank::station};
         watch.lock();
         std::lock_guard hold(station);
     },
     "taking station \\(72\\) while holding deadlineWatch \\(90\\)"},
    {"recursiveUnderPlainMutex",
     [] {
         static grankedMutex outbox{glockRank::outbox};
         static gmutex signOn{glockRank::signOn};
         std::lock_guard hold(outbox);
         signOn.lock(gtimeout(50));
     },
     "taking signOn \\(30\\) while holding outbox \\(100\\)"},
    {"plainMutexTakenAgain",
     [] {
         static grankedMutex outbox{glockRank::outbox};
         outbox.lock();
         outbox.lock();
     },
     "taking again outbox \\(100\\)"},
    {"waitUnderHigherRank",
     [] {
         static grankedMutex watch{glockRank::deadlineWatch};
         static gmutex outbox{glockRank::outbox};
         static std::condition_variable changed;
         grankedLock hold(watch);
         outbox.lock();
         changed.wait_for(hold, std::chrono::milliseconds(1));
     },
     "waiting on deadlineWatch \\(90\\) while holding outbox \\(100\\)"},
};
}

// One test a row: each death prints the sanitizers' stack, which takes seconds to symbolize.
class grankedMutexDeathTest : public testing::TestWithParam<wrongOrder> {};

TEST_P(grankedMutexDeathTest, AWrongOrderAbortsNamingBothRanks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GetParam().take(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(rows, grankedMutexDeathTest, testing::ValuesIn(wrongOrders),
                         [](const testing::TestParamInfo<wrongOrder>& info) { return std::string(info.param.name); });

TEST(grankedMutex, RisingOrderRecursiveReentryAndTriesPass)
{
    gmutex signOn{glockRank::signOn}, connection{glockRank::connection}, outbox{glockRank::outbox};
    gmutex unranked;
    grankedMutex watch{glockRank::deadlineWatch};
    {
        gmutexLock a(signOn);
        gmutexLock b(unranked);
        gmutexLock c(connection);
        // The same recursive mutex again, under a higher rank: its owner cannot wait for it.
        gmutexLock again(signOn);
        std::unique_lock d(watch);
        gmutexLock e(outbox);
        EXPECT_EQ(glockRanks::heldCount(), 5);
        // Released before the locks taken after it: the others stay held.
        d.unlock();
        EXPECT_EQ(glockRanks::heldCount(), 4);
        // A try does not wait, so it is not checked; it counts as held all the same.
        ASSERT_TRUE(watch.try_lock());
        watch.unlock();
    }
    EXPECT_EQ(glockRanks::heldCount(), 0);
    // In the right order after the wrong one was refused nothing: the stack is empty again.
    std::lock_guard last(watch);
    EXPECT_EQ(glockRanks::heldCount(), 1);
}

TEST(grankedMutex, ATimedLockThatFailsHoldsNothing)
{
    gmutex station{glockRank::station};
    gevent taken{true, false}, done{true, false};
    std::thread owner([&] {
        gmutexLock hold(station);
        taken.set();
        done.wait();
    });
    ASSERT_TRUE(taken.wait());
    // Another thread holds it: a bounded wait fails and leaves no rank behind.
    EXPECT_FALSE(station.lock(gtimeout(10)));
    EXPECT_FALSE(station.lock(gtimeout(0)));
    EXPECT_EQ(glockRanks::heldCount(), 0);
    done.set();
    owner.join();
}

TEST(grankedMutex, AConditionWaitsWithTheRankedLock)
{
    gmutex connection{glockRank::connection};
    grankedMutex watch{glockRank::deadlineWatch};
    std::condition_variable changed;
    bool ready = false;
    gmutexLock below(connection);
    std::thread setter([&] {
        std::lock_guard hold(watch);
        ready = true;
        changed.notify_one();
    });
    {
        grankedLock hold(watch);
        changed.wait(hold, [&] { return ready; });
        EXPECT_EQ(glockRanks::heldCount(), 2);
        hold.unlock();
        EXPECT_EQ(glockRanks::heldCount(), 1);
        hold.lock();
    }
    setter.join();
    EXPECT_EQ(glockRanks::heldCount(), 1);
}

#else

TEST(grankedMutex, CheckedOnlyInDebugAndSanitizerBuilds) { GTEST_SKIP() << "the lock order is not checked in this build"; }

#endif
