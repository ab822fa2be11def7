#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <vector>
#include <thread>

#include "base/gexception.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "platform/messagequeue.h"
#include "platform/thread.h"
#include "support/recordingJournal.h"
#include "support/freeForOthers.h"
#include "support/waitUntil.h"

TEST(gthreadSynchCounter, EventIsSignalledExactlyWhileTheCountIsZero)
{
    gthreadSynchCounter c;
    EXPECT_EQ(0, static_cast<int32_t>(c));
    EXPECT_TRUE(c.waitForZero(gtimeout(0)));
    EXPECT_EQ(1, ++c);
    EXPECT_FALSE(c.waitForZero(gtimeout(0)));
    EXPECT_EQ(1, c++);
    EXPECT_EQ(2, c--);
    EXPECT_FALSE(c.waitForZero(gtimeout(5)));
    EXPECT_EQ(0, --c);
    EXPECT_TRUE(c.waitForZero(gtimeout(0)));
    EXPECT_EQ(3, c = 3);
    EXPECT_FALSE(c.waitForZero(gtimeout(0)));
    gthreadSynchCounter zero;
    c = zero;
    EXPECT_TRUE(c.waitForZero(gtimeout(0)));
}

TEST(gthreadSynchCounter, DecrementingZeroThrowsAndLeavesTheCounterUsable)
{
    struct op {
        int32_t (*apply)(gthreadSynchCounter&);
        const char* text;
    } ops[] = {
        {[](gthreadSynchCounter& c) { return --c; }, "counter is zero in gthreadSynchCounter::operator --()"},
        {[](gthreadSynchCounter& c) { return c--; }, "counter is zero in gthreadSynchCounter::operator --(int)"},
    };
    for (const op& o : ops) {
        gthreadSynchCounter c;
        try {
            o.apply(c);
            FAIL() << "no exception";
        } catch (const gtextException& e) {
            EXPECT_STREQ(o.text, e.what());
        }
        EXPECT_EQ(0, static_cast<int32_t>(c));
        EXPECT_TRUE(c.waitForZero(gtimeout(0)));
        EXPECT_TRUE(freeForOthers(c.mutex));
    }
}

TEST(gthreadSynchCounter, WaitForZeroReturnsWhenTheLastThreadCountsItselfOut)
{
    gthreadSynchCounter c;
    c = 3;
    std::thread workers[3];
    for (auto& t : workers)
        t = std::thread([&] { --c; });
    EXPECT_TRUE(c.waitForZero(gtimeout::forever));
    for (auto& t : workers)
        t.join();
}

namespace {
struct started {
    gevent gate{true, false};
    gthreadSynchCounter running;
    std::atomic<int> plain{0}, belowNormal{0}, withQueue{0};
};

void countedThread(void* p)
{
    auto* s = static_cast<started*>(p);
    if (currentThreadPriority() == threadPriority::belowNormal)
        ++s->belowNormal;
    if (threadMessageQueue::current())
        ++s->withQueue;
    s->gate.wait(gtimeout::forever);
    --s->running;
}
}

TEST(gthread, StartsThreadsInBothModesAtTheirPrioritiesAndCountsThem)
{
    started s;
    gthread plain, withLoop;
    withLoop.useMessageLoop = 1;
    for (int i = 0; i < 3; ++i) {
        ++s.running;
        ASSERT_TRUE(plain.start(countedThread, &s));
        ++s.running;
        ASSERT_TRUE(withLoop.start(countedThread, &s));
    }
    EXPECT_FALSE(s.running.waitForZero(gtimeout(0)));
    s.gate.set();
    EXPECT_TRUE(s.running.waitForZero(gtimeout::forever));
    s.running.settle();
    EXPECT_EQ(3, s.withQueue);
    EXPECT_EQ(3, s.belowNormal);
}

TEST(gthread, ThreadThatCannotStartIsReportedAndItsCountUndone)
{
    for (uint32_t mode : {0u, 1u}) {
        started s;
        gthread starter;
        starter.useMessageLoop = mode;
        failNextThreadStarts(1);
        ++s.running;
        EXPECT_FALSE(starter.start(countedThread, &s)) << mode;
        --s.running;
        EXPECT_TRUE(s.running.waitForZero(gtimeout(0)));
        // The next start goes through again.
        ++s.running;
        ASSERT_TRUE(starter.start(countedThread, &s));
        s.gate.set();
        EXPECT_TRUE(s.running.waitForZero(gtimeout::forever));
        s.running.settle();
    }
}

// In French as every journal line, a lack of memory too.
TEST(gthread, ExceptionThatEndsAThreadGoesToTheJournal)
{
    recordingJournal journal;
    gthread starter;
    ASSERT_TRUE(starter.start([](void*) { throw gtextException("out of order"); }, nullptr));
    ASSERT_TRUE(starter.start([](void*) { throw std::bad_alloc(); }, nullptr));
    ASSERT_TRUE(starter.start([](void*) { throw 42; }, nullptr));
    ASSERT_TRUE(waitUntil([&] { return journal.size() == 3; }));
    std::vector<std::string> texts;
    for (const auto& e : journal.snapshot())
        texts.push_back(e.text);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{"Fil d'ex\xE9"
                                        "cution termin\xE9 par une exception\xA0: exception inconnue",
                                        "Fil d'ex\xE9"
                                        "cution termin\xE9 par une exception\xA0: m\xE9moire insuffisante",
                                        "Fil d'ex\xE9"
                                        "cution termin\xE9 par une exception\xA0: out of order"}),
              texts);
}

TEST(threadTimes, CpuTimeGrowsAndUsageIsAPercentage)
{
    std::atomic<bool> done{false};
    int64_t before = 0, after = 0;
    double usage = -1;
    gthread starter;
    struct context {
        int64_t* before;
        int64_t* after;
        double* usage;
        std::atomic<bool>* done;
    } c{&before, &after, &usage, &done};
    ASSERT_TRUE(starter.start(
        [](void* p) {
            auto* c = static_cast<context*>(p);
            *c->before = getThreadCpuTime();
            volatile uint64_t x = 0;
            while (getThreadCpuTime() < *c->before + 20000) // 2 ms of work
                x = x + 1;
            *c->after = getThreadCpuTime();
            *c->usage = getThreadCpuUsage();
            *c->done = true;
        },
        &c));
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    EXPECT_GE(after - before, 20000);
    EXPECT_GT(usage, 0.0);

    // A thread that spent most of its life waiting used a small share of it.
    double idleUsage = -1;
    std::atomic<bool> idleDone{false};
    std::thread idle([&] {
        gevent never{true, false};
        never.wait(gtimeout(100));
        idleUsage = getThreadCpuUsage();
        idleDone = true;
    });
    idle.join();
    ASSERT_TRUE(idleDone.load());
    EXPECT_GE(idleUsage, 0.0);
    EXPECT_LT(idleUsage, 50.0);

    gfileTime now = getCurrentFileTime();
    EXPECT_GT(now, fileTimeFromUnix(1600000000, 0));
}
