/*
 * Exercises posting and sending messages to a window from the user-interface thread and from
 * workers. A receiving window records what reaches it, while a shared count of live payloads shows
 * whether each one was freed, delivered or not. Posted messages arrive only while the
 * user-interface thread handles its events, so the tests wait through guiThread wherever a
 * delivery or a worker's answer is due. Each test that checks the count expects it back at zero,
 * since the next one starts from the same global.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ui/qt/qtlayer.h"
#include "ui/qt/window.h"
#include "platform/uithread.h"
#include "platform/windowpost.h"
#include "support/qt/uiharness.h"
#include "support/waitUntil.h"

namespace {
// Atomic because workers create payloads while the user-interface thread may be freeing others.
std::atomic<int> livePayloads{0};

// Counts itself, so that a test sees every payload freed.
class countedPayload : public gmessagePayload {
public:
    explicit countedPayload(int v) : value(v) { ++livePayloads; }
    ~countedPayload() override { --livePayloads; }
    int value;
};

const char testClass[] = "MORVIK_TestWindow";

// Runs for each receiver made, so the same class name is registered again from test to test.
void registerTestClass()
{
    gwindowClassInfo info;
    info.name = testClass;
    registerWindowClass(info);
}

// Records the payload's value, or wParam when the message carries none, so one vector shows the
// order of both kinds.
class receiver : public gwindow {
public:
    receiver() { registerTestClass(); }
    int64_t OnMessage(gwindowMessage& m) override
    {
        EXPECT_FALSE(destroyed) << "a message reached a destroyed window";
        auto* p = dynamic_cast<countedPayload*>(m.payload.get());
        received.push_back(p ? p->value : static_cast<int>(m.wParam));
        // Doubling makes the answer tell of the handling: 21 gives 42 and 50 gives 100, neither of
        // which is the 0 of a failed send.
        return static_cast<int64_t>(m.wParam) * 2;
    }
    void OnDestroy() override { destroyed = true; }

    std::vector<int> received;
    bool destroyed = false;
};

bool make(gwindow& w) { return w.create(testClass, "test", 0, {0, 0, 50, 50}, nullptr); }
}

TEST(windowPosting, PayloadsPostedFromSeveralThreadsAreFreedWhenTheWindowGoesMidway)
{
    auto window = std::make_unique<receiver>();
    ASSERT_TRUE(make(*window));
    // Copied out because the posters go on using the handle after the window is destroyed.
    gwindowHandle handle = window->handle();

    constexpr int threads = 4, perThread = 400;
    std::atomic<int> accepted{0}, refused{0}, finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // A refused post must free its payload too, as the caller has already given up
                // ownership.
                bool ok = postWindowMessage(handle, msgUser + 1, 0, 0, std::make_unique<countedPayload>(t * perThread + i));
                (ok ? accepted : refused)++;
            }
            ++finished;
        });

    // Let some arrive, then destroy the window while the threads still post. On a busy machine
    // the threads may be done before the first delivery: at least that one is waited for.
    guiThread::current().waitUntil(
        [&] { return window->received.size() >= 50 || (finished == threads && !window->received.empty()); }, 10000);
    // Taken before the destruction, to prove that the window went midway and not before any
    // delivery.
    size_t deliveredBefore = window->received.size();
    bool destroyed = false;
    window->destroyWindow();
    destroyed = true;
    EXPECT_TRUE(window->destroyed);
    EXPECT_FALSE(gwindowPoster::current().isWindow(handle));

    // Wait by handling events before joining, so that the user-interface thread stays responsive
    // while the posters finish.
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return finished == threads; }, 20000));
    for (auto& p : posters)
        p.join();
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return livePayloads == 0; }, 20000));

    EXPECT_TRUE(destroyed);
    // Each of the 4 * 400 = 1600 posts is counted once, as accepted or refused.
    EXPECT_EQ(threads * perThread, accepted + refused);
    EXPECT_GT(deliveredBefore, 0u);
    // Accepted is only an upper bound: messages still queued at the destruction are dropped
    // undelivered.
    EXPECT_LE(window->received.size(), static_cast<size_t>(accepted.load()));
    EXPECT_EQ(0, livePayloads.load()) << "every payload is freed, delivered or not";
}

TEST(windowPosting, PostsToNoWindowOrAnUnknownOneFailAndFreeThePayload)
{
    EXPECT_FALSE(postWindowMessage(noWindow, msgUser, 0, 0, std::make_unique<countedPayload>(1)));
    EXPECT_FALSE(postWindowMessage(987654321, msgUser, 0, 0, std::make_unique<countedPayload>(2)));
    EXPECT_EQ(0, sendWindowMessage(noWindow, msgUser, 3));

    receiver w;
    ASSERT_TRUE(make(w));
    // Kept from before the destruction, to post to a handle that was once valid.
    gwindowHandle old = w.handle();
    w.destroyWindow();
    EXPECT_FALSE(postWindowMessage(old, msgUser, 0, 0, std::make_unique<countedPayload>(3)));
    EXPECT_EQ(0, livePayloads.load());
}

TEST(windowPosting, MessagesArriveInOrderAndRemovingTakesOnlyThatNumber)
{
    receiver w;
    ASSERT_TRUE(make(w));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(w.postMessage(msgUser + 16, 0, 0, std::make_unique<countedPayload>(100 + i)));
    ASSERT_TRUE(w.postMessage(msgUser + 2, 7));
    ASSERT_TRUE(w.postMessage(msgUser + 16, 0, 0, std::make_unique<countedPayload>(105)));
    ASSERT_TRUE(w.postMessage(msgUser + 2, 8));

    // The five payloads 100 to 104 and the later 105 make six; the 7 and 8 posted around them stay
    // queued.
    EXPECT_EQ(6, gwindowPoster::current().removePosted(w.handle(), msgUser + 16));
    // No event is handled in between, so the removal itself must have freed the payloads.
    EXPECT_EQ(0, livePayloads.load());
    // Messages arrive in order: once the last one is in, nothing removed can still come.
    ASSERT_TRUE(w.postMessage(msgUser + 2, 9));
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return !w.received.empty() && w.received.back() == 9; }, 20000));
    EXPECT_EQ((std::vector<int>{7, 8, 9}), w.received);
}

TEST(windowPosting, AWorkerSendWaitsForTheAnswerAndAUiSendRunsAtOnce)
{
    receiver w;
    ASSERT_TRUE(make(w));
    EXPECT_EQ(42, w.sendMessage(msgUser + 3, 21)); // user-interface thread: handled inline
    ASSERT_EQ(1u, w.received.size());

    std::atomic<int64_t> answer{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = sendWindowMessage(w.handle(), msgUser + 3, 50);
        done = true;
    });
    // The worker is blocked until this thread handles its message; joining first would leave each
    // waiting for the other.
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(100, answer.load());
}

TEST(windowPosting, ASendToAWindowDestroyedBeforeHandlingItAnswersZero)
{
    auto w = std::make_unique<receiver>();
    ASSERT_TRUE(make(*w));
    gwindowHandle handle = w->handle();
    // Starts at -1 so that the 0 expected below can only come from the send returning.
    std::atomic<int64_t> answer{-1};
    std::thread worker([&] { answer = sendWindowMessage(handle, msgUser + 3, 50, 0, std::make_unique<countedPayload>(1)); });
    // The user-interface thread handles nothing until the send is queued; destroying the
    // window must then release the worker.
    EXPECT_TRUE(waitUntil([] { return gqtLayer::queuedCount() > 0; }));
    w->destroyWindow();
    worker.join();
    EXPECT_EQ(0, answer.load());
    // The answer 0 came from the destruction, not from a handler given a wParam of 0.
    EXPECT_TRUE(w->received.empty());
    EXPECT_EQ(0, livePayloads.load());
}

TEST(windowPosting, StoppingTheLayerDropsWhatIsQueued)
{
    receiver w;
    ASSERT_TRUE(make(w));
    ASSERT_TRUE(w.postMessage(msgUser, 0, 0, std::make_unique<countedPayload>(1)));
    // Frees the queued payload before returning, as the count is read right after.
    gqtLayer::stop();
    EXPECT_EQ(0, livePayloads.load());
    EXPECT_FALSE(w.postMessage(msgUser, 0, 0, std::make_unique<countedPayload>(2)));
    EXPECT_EQ(0, livePayloads.load());
    gqtLayer::start();
    // The window made before the stop still accepts messages after the restart.
    ASSERT_TRUE(w.postMessage(msgUser, 5));
    EXPECT_TRUE(guiThread::current().waitUntil([&] { return !w.received.empty(); }, 20000));
    EXPECT_EQ((std::vector<int>{5}), w.received) << "only what was posted after the restart arrives";
}

// A worker asks whether it is on the user-interface thread while the layer stops and starts:
// it reads the layer's state without its lock, which is sound only with the state published in
// order (ThreadSanitizer shows the race of plain fields).
TEST(windowPosting, WorkersAskWhileTheLayerStopsAndStarts)
{
    // Obtained here so that the worker asks about this thread's object; the right answer for it is
    // false throughout.
    guiThread& layerThread = guiThread::current();
    ASSERT_TRUE(layerThread.isUiThread());
    std::atomic<bool> done{false};
    std::atomic<bool> claimed{false};
    std::thread worker([&] {
        while (!done.load())
            if (layerThread.isUiThread())
                claimed = true;
    });
    for (int i = 0; i < 200; ++i) {
        gqtLayer::stop();
        EXPECT_FALSE(gqtLayer::started());
        gqtLayer::start();
    }
    // Must come before the join, as the worker loops until it sees this flag.
    done = true;
    worker.join();
    EXPECT_FALSE(claimed.load());
    EXPECT_TRUE(layerThread.isUiThread());
}
