/*
 * Runs the message queue that a started thread can own, and the thread-starting layer that gives
 * it one. The queue tests follow messages from post to get or peek and through quit; the start
 * tests cover a refused start and the order of clean-up at a thread's end. A test and the thread
 * it started share state under a mutex or through atomics, and the test waits for a flag before it
 * reads what the thread left.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/messagequeue.h"
#include "platform/thread.h"
#include "support/waitUntil.h"

namespace {
// A message-loop thread that hands out its queue, then takes messages until told to quit.
struct loopThread {
    // Guards queue and received, which the started thread writes while the test's thread may be
    // looking at them.
    std::mutex lock;
    std::shared_ptr<threadMessageQueue> queue;
    std::vector<uint32_t> received;
    std::atomic<bool> ended{false};

    // The body keeps a raw pointer to this object, so the object must live until ended is set, the
    // thread's last touch of it.
    bool start()
    {
        return startThread(
            [this] {
                {
                    // The thread itself has to ask, since current() answers for the calling
                    // thread.
                    std::lock_guard<std::mutex> g(lock);
                    queue = threadMessageQueue::current();
                }
                threadMessage m;
                while (queue->get(m)) {
                    std::lock_guard<std::mutex> g(lock);
                    received.push_back(m.message);
                }
                // Stored after the loop's last push_back: whoever sees true may read received
                // without the lock.
                ended = true;
            },
            threadPriority::normal, true);
    }
    std::shared_ptr<threadMessageQueue> waitForQueue()
    {
        waitUntil([this] {
            std::lock_guard<std::mutex> g(lock);
            return queue != nullptr;
        });
        std::lock_guard<std::mutex> g(lock);
        // The shared_ptr is copied out, so the caller can go on using the queue after the thread
        // has ended.
        return queue;
    }
};
}

TEST(threadMessageQueue, OnlyMessageLoopThreadsHaveOne)
{
    EXPECT_EQ(nullptr, threadMessageQueue::current());
    // -1 means the body has not run yet; it then becomes 1 with a queue or 0 without.
    std::atomic<int> seen{-1};
    ASSERT_TRUE(startThread([&] { seen = threadMessageQueue::current() ? 1 : 0; }, threadPriority::belowNormal, false));
    ASSERT_TRUE(waitUntil([&] { return seen >= 0; }));
    EXPECT_EQ(0, seen);
}

TEST(threadMessageQueue, MessagesArriveInOrderAndQuitComesAfterThem)
{
    loopThread t;
    ASSERT_TRUE(t.start());
    std::shared_ptr<threadMessageQueue> q = t.waitForQueue();
    ASSERT_NE(nullptr, q);
    for (uint32_t m = 1; m <= 5; ++m)
        EXPECT_TRUE(q->post({m, 0, 0}));
    // The quit is asked for behind five posts, and get answers false only after handing those out,
    // so received ends as 1 to 5.
    q->quit(7);
    ASSERT_TRUE(waitUntil([&] { return t.ended.load(); }));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5}), t.received);
    EXPECT_EQ(7, q->exitCode());
    // Once the thread has ended its queue takes nothing more.
    ASSERT_TRUE(waitUntil([&] { return !q->post({9, 0, 0}); }));
}

TEST(threadMessageQueue, PeekLooksWithoutTakingUnlessAskedTo)
{
    threadMessageQueue q;
    threadMessage m;
    EXPECT_FALSE(q.peek(m, false));
    q.post({1, 10, -1});
    q.post({2, 0, 0});
    ASSERT_TRUE(q.peek(m, false));
    EXPECT_EQ(1u, m.message);
    EXPECT_EQ(10u, m.wParam);
    EXPECT_EQ(-1, m.lParam);
    ASSERT_TRUE(q.peek(m, true));
    EXPECT_EQ(1u, m.message);
    ASSERT_TRUE(q.get(m));
    EXPECT_EQ(2u, m.message);
    EXPECT_FALSE(q.peek(m, true));
}

TEST(startThread, RefusedStartDestroysTheBodyWithoutRunningIt)
{
    auto owned = std::make_shared<int>(1);
    std::atomic<bool> ran{false};
    failNextThreadStarts(1);
    EXPECT_FALSE(startThread([&ran, owned] { ran = true; }, threadPriority::normal, true));
    // The closure's copy would make the count 2; back at 1, the refused body has been destroyed.
    EXPECT_EQ(1, owned.use_count());
    EXPECT_FALSE(ran);
}

namespace {
// Set by a thread-local object's destructor: the thread's own data is gone.
std::atomic<bool> probeFreed{false};
struct threadProbe {
    bool used = false;
    // Stores used rather than true, so a thread that built a probe without marking it does not
    // count.
    ~threadProbe() { probeFreed = used; }
};
thread_local threadProbe probe;
}

TEST(startThread, ExitHookRunsAfterTheThreadsOwnDataIsFreed)
{
    EXPECT_FALSE(runAtThreadExit([] {})) << "the test's own thread was not started by the layer";
    probeFreed = false;
    std::atomic<bool> queueGone{false};
    std::atomic<bool> hookRan{false};
    // A weak pointer watches the queue without keeping it alive, so expired() tells when its last
    // owner let go.
    std::weak_ptr<threadMessageQueue> queue;
    std::mutex lock;
    ASSERT_TRUE(startThread(
        [&] {
            {
                std::lock_guard<std::mutex> g(lock);
                queue = threadMessageQueue::current();
            }
            // The first use on this thread also builds its probe; without it no destructor would
            // run there.
            probe.used = true;
            EXPECT_TRUE(runAtThreadExit([&] {
                {
                    std::lock_guard<std::mutex> g(lock);
                    queueGone = queue.expired() && probeFreed;
                }
                // The last touch of the test's frame, which is gone once the test sees it.
                hookRan = true;
            }));
        },
        threadPriority::normal, true));
    waitUntil([&] { return hookRan.load(); });
    EXPECT_TRUE(hookRan);
    EXPECT_TRUE(queueGone) << "the hook ran before the thread's queue and thread-local data were freed";
}
