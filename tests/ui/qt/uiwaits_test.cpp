/*
 * Makes the user-interface thread wait on an event, a counter or a queued request while the other
 * side needs that same thread to run a call, answer a window message or show a box. The signal
 * comes after that service, so the wait succeeds only if it provides it. The last test covers how
 * automatic and manual reset events drop or keep their signal.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/grequest.h"
#include "base/gthread.h"
#include "platform/messagebox.h"
#include "ui/qt/window.h"
#include "platform/uithread.h"
#include "support/qt/uiharness.h"
#include "support/recordingJournal.h"
#include "support/scriptedAnswers.h"

// Waits of the user-interface thread on workers go through the model's own events and
// counters; they must keep the thread handling events, or a worker that needs the thread
// meanwhile deadlocks against the wait.

namespace {
// A wait that failed may leave a worker blocked on the user-interface thread: serve it
// before joining, so that the test fails instead of hanging.
void join(std::thread& worker, bool waited)
{
    if (!waited)
        processEventsFor(1000);
    worker.join();
}

const char echoClass[] = "MORVIK_WaitTestEcho";

class echo : public gwindow {
public:
    echo()
    {
        gwindowClassInfo info;
        info.name = echoClass;
        registerWindowClass(info);
    }
    // The added 1 tells a real answer from an empty result: the workers send 0, 1 and 2 and must
    // get 1, 2 and 3.
    int64_t OnMessage(gwindowMessage& m) override { return static_cast<int64_t>(m.wParam) + 1; }
};

class askingRequest : public grequest {
public:
    explicit askingRequest(messageAnswer& answer) : answer(answer) {}
    void execute() override { answer = showMessage("Appliquer les modifications ?", messageStyle::yesNoCancel); }
    // Refers to the asker's own variable, which must live until execute() has run; the test queues
    // with senderWaits for that reason.
    messageAnswer& answer;
};
}

TEST(uiWaits, AnEventWaitServesAWorkerThatAsksThroughTheBridge)
{
    gevent finished(true, false);
    // Needs no lock: it is written before the event is set and read after the worker is joined.
    std::thread::id ranOn;
    std::thread worker([&] {
        askUiThread([&] {
            ranOn = std::this_thread::get_id();
            return 0;
        });
        finished.set();
    });
    bool waited = finished.wait(gtimeout(20000));
    EXPECT_TRUE(waited);
    join(worker, waited);
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
}

TEST(uiWaits, ACounterWaitServesWorkersThatSendToAWindow)
{
    echo window;
    ASSERT_TRUE(window.create(echoClass, "", 0, {0, 0, 10, 10}, nullptr));
    gthreadSynchCounter running;
    std::atomic<int64_t> answers{0};
    constexpr int workers = 3;
    // Set before the first thread starts; otherwise an early decrement could be lost or bring the
    // count to zero too soon.
    running = workers;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([&, i] {
            answers += sendWindowMessage(window.handle(), msgUser + 8, static_cast<uint64_t>(i));
            // Comes after the addition, so a count of zero means that the sum is complete.
            --running;
        });
    bool waited = running.waitForZero(gtimeout(20000));
    EXPECT_TRUE(waited);
    for (auto& t : threads)
        join(t, waited);
    running.settle();
    EXPECT_EQ(1 + 2 + 3, answers.load());
}

TEST(uiWaits, AWaitedRequestThatAsksTheUserCompletes)
{
    recordingJournal journal;
    scriptedAnswers script;
    // The answer has to be in place before the request asks, as nobody is there to press a button.
    script.answer(messageAnswer::no);
    ASSERT_TRUE(startRequestQueue());
    messageAnswer answer = messageAnswer::none;
    EXPECT_EQ(grequestResult::ran, (new askingRequest(answer))->queue(grequestWait::senderWaits));
    EXPECT_EQ(messageAnswer::no, answer);
    ASSERT_EQ(1u, script.questions().size());
    EXPECT_EQ(std::this_thread::get_id(), script.questions()[0].thread) << "asked on the user-interface thread";
    EXPECT_TRUE(stopRequestQueue());
    flushRequestQueue();
}

TEST(uiWaits, AnAutomaticResetEventLetsOneUiWaitThroughPerSet)
{
    // The second argument selects automatic reset: true here, false for `manual` below. A
    // successful wait on `e` consumes the signal, so one set() lets one wait through.
    gevent e(true, true);
    EXPECT_FALSE(e.wait(gtimeout(0)));
    e.set();
    EXPECT_TRUE(e.wait(gtimeout(1000)));
    EXPECT_FALSE(e.wait(gtimeout(20))) << "the first wait took the signal";

    gevent manual(true, false);
    std::thread setter([&] { manual.set(); });
    EXPECT_TRUE(manual.wait(gtimeout::forever));
    setter.join();
    EXPECT_TRUE(manual.wait(gtimeout(0))) << "a manual-reset event stays set";
}
