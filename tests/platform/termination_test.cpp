#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/termination.h"
#include "support/waitUntil.h"

TEST(terminationSignals, EachOneAsksForAnOrderlyEndOnce)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::atomic<int> asked{0};
        std::atomic<int> which{0};
        ASSERT_TRUE(watchTerminationSignals([&](int s) {
            which = s;
            ++asked;
        }));
        EXPECT_FALSE(watchTerminationSignals([](int) {})); // one watcher at a time
        raise(signal);
        EXPECT_TRUE(waitUntil([&] { return asked == 1; }));
        EXPECT_EQ(signal, which.load());
        stopWatchingTerminationSignals();
    }
}

TEST(terminationSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> asked{0};
            watchTerminationSignals([&](int) { ++asked; });
            raise(SIGTERM);
            waitUntil([&] { return asked == 1; });
            raise(SIGTERM);
            std::exit(0); // not reached
        },
        testing::KilledBySignal(SIGTERM), "");
}
