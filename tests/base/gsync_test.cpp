#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/gexception.h"
#include "base/gsync.h"
#include "support/freeForOthers.h"
#include "support/waitUntil.h"

namespace {
const gtimeout forever(gtimeout::forever);
}

TEST(gmutex, IsRecursiveAndFreedOnlyByTheLastRelease)
{
    gmutex m;
    ASSERT_TRUE(m.lock(forever));
    ASSERT_TRUE(m.lock(gtimeout(0)));
    EXPECT_FALSE(freeForOthers(m));
    m.release();
    EXPECT_FALSE(freeForOthers(m));
    m.release();
    EXPECT_TRUE(freeForOthers(m));
}

TEST(gmutex, InitiallyOwnedBelongsToItsCreator)
{
    gmutex m(true);
    EXPECT_FALSE(freeForOthers(m));
    m.release();
    EXPECT_TRUE(freeForOthers(m));
}

TEST(gmutexLock, TimedLockThatFailsLeavesTheOwnersMutexAlone)
{
    gmutex m;
    m.lock(forever);
    std::thread([&] {
        gmutexLock timed(m, gtimeout(10));
        EXPECT_FALSE(timed.isLocked());
    }).join();
    // Releasing there would have freed the mutex under its owner.
    EXPECT_FALSE(freeForOthers(m));
    m.release();
    {
        gmutexLock held(m);
        EXPECT_TRUE(held.isLocked());
        EXPECT_FALSE(freeForOthers(m));
    }
    EXPECT_TRUE(freeForOthers(m));
}

TEST(gevent, ManualResetStaysSignalledAndWakesEveryWaiter)
{
    gevent e; // signalled, manual reset
    EXPECT_TRUE(e.wait(gtimeout(0)));
    EXPECT_TRUE(e.wait(gtimeout(0)));
    e.reset();
    EXPECT_FALSE(e.wait(gtimeout(0)));
    EXPECT_FALSE(e.wait(gtimeout(5)));

    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (e.wait(forever))
                ++woken;
        });
    e.set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(3, woken);
    EXPECT_TRUE(e.wait(gtimeout(0)));
}

TEST(gevent, AutoResetLetsOneWaitThroughPerSet)
{
    gevent e(true, true);
    EXPECT_FALSE(e.wait(gtimeout(0)));
    e.set();
    EXPECT_TRUE(e.wait(gtimeout(0)));
    EXPECT_FALSE(e.wait(gtimeout(0)));

    std::thread waiter([&] { EXPECT_TRUE(e.wait(forever)); });
    e.set();
    waiter.join();
    EXPECT_FALSE(e.wait(gtimeout(0)));
}

TEST(gevent, WaitAnyTakesTheFirstSignalledAndWakesOnAnyOfThem)
{
    gevent manual(true, false);
    gevent automatic(true, true);
    gevent* both[] = {&manual, &automatic};
    EXPECT_EQ(-1, gevent::waitAny(both, 2, gtimeout(0)));
    EXPECT_EQ(-1, gevent::waitAny(both, 2, gtimeout(5)));

    // Both signalled: the first in order wins and the automatic one keeps its signal.
    manual.set();
    automatic.set();
    EXPECT_EQ(0, gevent::waitAny(both, 2, gtimeout(0)));
    EXPECT_TRUE(automatic.wait(gtimeout(0)));
    manual.reset();

    // A set from another thread wakes a waiter blocked on both, and takes an automatic signal.
    std::thread setter([&] { automatic.set(); });
    EXPECT_EQ(1, gevent::waitAny(both, 2, forever));
    setter.join();
    EXPECT_FALSE(automatic.wait(gtimeout(0)));
    std::thread late([&] { manual.set(); });
    EXPECT_EQ(0, gevent::waitAny(both, 2, gtimeout(10000)));
    late.join();
}

namespace {
// A port whose worker passes its check point once per pass and otherwise sleeps until aborted.
class testPort : public gholdablePort {
public:
    explicit testPort(bool startWorker = true)
    {
        if (startWorker)
            start();
    }
    ~testPort() { stop(); }

    // Returns once the worker has made its first pass.
    void start()
    {
        gportHold::workerStarted(*this);
        worker = std::thread([this] { run(); });
        waitUntil([this] { return passes() == 1; });
    }
    void stop()
    {
        if (!worker.joinable())
            return;
        stopping = true;
        busyGate.set();
        wake.set();
        worker.join();
    }

    void abort(int) override
    {
        ++aborts;
        wake.set();
    }
    void setRunState(int s) override
    {
        state = s;
        note(s == 6 ? "held" : "running");
    }
    void holdTaken() override { ++taken; }
    void holderStopped() override { note("holder stopped"); }

    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> g(lock);
        return log;
    }
    int passes()
    {
        std::lock_guard<std::mutex> g(lock);
        int n = 0;
        for (auto& e : log)
            n += e == "pass";
        return n;
    }

    std::atomic<int> state{1};
    std::atomic<int> aborts{0};
    std::atomic<int> taken{0};
    // While closed, the worker is busy elsewhere and does not reach its check point.
    gevent busyGate{false, false};

private:
    void note(const char* what)
    {
        std::lock_guard<std::mutex> g(lock);
        log.push_back(what);
    }
    void run()
    {
        while (!stopping) {
            busyGate.wait(forever);
            if (stopping)
                break;
            gportHold::checkPoint(*this);
            if (stopping)
                break;
            note("pass");
            wake.wait(forever);
        }
        gportHold::workerEnded(*this);
    }

    std::atomic<bool> stopping{false};
    gevent wake{true, true};
    std::mutex lock;
    std::vector<std::string> log;
    std::thread worker;
};
}

namespace {
// Starts the hold on another thread and checks that it returns only after the port's worker was
// aborted for it and then unblock ran.
template <class F>
void holdUntil(gportHold& hold, F unblock, testPort& port)
{
    int abortsBefore = port.aborts;
    std::atomic<bool> returned{false};
    std::thread holder([&] {
        EXPECT_TRUE(hold.hold());
        returned = true;
    });
    ASSERT_TRUE(waitUntil([&] { return port.aborts == abortsBefore + 1; }));
    EXPECT_FALSE(returned);
    unblock();
    holder.join();
    EXPECT_TRUE(returned);
}
}

TEST(gportHold, HoldsTheWorkerAtItsCheckPointUntilReleased)
{
    testPort port;
    gportHold hold;
    hold.objects.append(&port);
    ASSERT_TRUE(hold.hold());
    EXPECT_EQ(1, port.aborts);
    ASSERT_TRUE(waitUntil([&] { return port.state == 6; }));
    EXPECT_EQ(1, port.passes());
    hold.release();
    ASSERT_TRUE(waitUntil([&] { return port.passes() == 2; }));
    EXPECT_EQ(1, port.state);
}

TEST(gportHold, EmptyAndNeverStartedHoldsReturnAtOnce)
{
    {
        gportHold never;
    }
    gportHold empty;
    EXPECT_TRUE(empty.hold());
    empty.release();
}

TEST(gportHold, WorkerOfAnUnlistedPortKeepsRunning)
{
    testPort held, other;
    gportHold hold;
    hold.objects.append(&held);
    ASSERT_TRUE(hold.hold());
    other.abort(0);
    ASSERT_TRUE(waitUntil([&] { return other.passes() == 2; }));
    EXPECT_EQ(1, held.passes());
}

TEST(gportHold, TwoHoldsOnOnePortAreServedOldestFirstWithoutAPassBetween)
{
    testPort port;
    gportHold first, second;
    first.objects.append(&port);
    second.objects.append(&port);
    ASSERT_TRUE(first.hold());

    holdUntil(
        second, [&] { first.release(); }, port);
    second.release();
    // The second hold's abort may give one more pass afterwards.
    ASSERT_TRUE(waitUntil([&] { return port.passes() >= 2; }));
    std::vector<std::string> events = port.events();
    events.resize(6);
    std::vector<std::string> expected{"pass", "held", "running", "held", "running", "pass"};
    EXPECT_EQ(expected, events);
}

TEST(gportHold, DestroyingAStandingHoldWaitsForTheWorkersToLeave)
{
    testPort a, b;
    {
        gportHold hold;
        hold.objects.append(&a);
        hold.objects.append(&b);
        ASSERT_TRUE(hold.hold());
    }
    // Each worker sets its state back before it leaves the check point.
    EXPECT_EQ(1, a.state);
    EXPECT_EQ(1, b.state);
    ASSERT_TRUE(waitUntil([&] { return a.passes() == 2 && b.passes() == 2; }));
}

TEST(gportHold, PortsWithoutALiveWorkerAreNotWaitedFor)
{
    testPort idle(false); // its worker never started
    testPort ended;
    ended.stop();
    gportHold hold;
    hold.objects.append(&idle);
    hold.objects.append(&ended);
    EXPECT_TRUE(hold.hold());
}

TEST(gportHold, WorkerThatEndsBeforeItsCheckPointReleasesTheHolder)
{
    testPort port;
    port.busyGate.reset();
    port.abort(0); // the worker goes round and stops at the closed gate

    gportHold hold;
    hold.objects.append(&port);
    holdUntil(
        hold, [&] { port.stop(); }, port);
}

TEST(gportHold, PortListedTwiceIsWaitedForOnce)
{
    testPort port;
    gportHold hold;
    hold.objects.append(&port);
    hold.objects.append(&port);
    EXPECT_TRUE(hold.hold());
}

TEST(gportHold, ReleasedHoldCanBeHeldAgainAtOnce)
{
    testPort port;
    gportHold hold;
    hold.objects.append(&port);
    // The worker may still be on its way out of the last round when the next one starts: it
    // must neither be lost to the new hold nor keep the holder waiting.
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(hold.hold());
        ASSERT_TRUE(waitUntil([&] { return port.state == 6; })) << round;
        hold.release();
    }
}

TEST(gportHold, HoldingAStandingHoldAgainThrowsAndChangesNothing)
{
    testPort port;
    gportHold hold;
    hold.objects.append(&port);
    ASSERT_TRUE(hold.hold());
    try {
        hold.hold();
        FAIL() << "no exception";
    } catch (const gtextException& e) {
        EXPECT_STREQ("object already queued in gqueueObject::queue()", e.what());
    }
    EXPECT_TRUE(waitUntil([&] { return port.state == 6; }));
    EXPECT_EQ(1, port.aborts);
    hold.release();
}

TEST(gportHold, AStopEndsTheWaitForAWorkerThatDoesNotArriveAndUndoesTheHold)
{
    testPort port;
    port.busyGate.reset();
    port.abort(0);
    gportHold hold;
    hold.objects.append(&port);
    gevent stop{true, false};
    std::thread stopper([&] {
        waitUntil([&] { return port.aborts == 2; });
        stop.set();
    });
    EXPECT_FALSE(hold.hold(&stop));
    stopper.join();
    // The worker, once free again, passes without being held (the hold's abort may give it one
    // more pass), and nobody took the port.
    port.busyGate.set();
    ASSERT_TRUE(waitUntil([&] { return port.passes() >= 2; }));
    for (const std::string& e : port.events())
        EXPECT_EQ("pass", e);
    EXPECT_EQ(0, port.taken);
}

TEST(gportHold, TheParkedWorkerTellsItsPortOnceWhenTheHoldersStopComes)
{
    struct row {
        const char* name;
        bool stopFirst;
        std::vector<std::string> events;
    } rows[] = {
        {"stopped while held", true, {"pass", "held", "holder stopped", "running", "pass"}},
        {"released first", false, {"pass", "held", "running", "pass"}},
    };
    for (const row& r : rows) {
        gevent stop{true, false};
        testPort port;
        {
            gportHold hold;
            hold.objects.append(&port);
            ASSERT_TRUE(hold.hold(&stop)) << r.name;
            if (r.stopFirst) {
                stop.set();
                ASSERT_TRUE(waitUntil([&] { return port.events().size() == 3; })) << r.name;
            }
            hold.release();
            ASSERT_TRUE(waitUntil([&] { return port.passes() == 2; })) << r.name;
            stop.set();
        }
        EXPECT_EQ(r.events, port.events()) << r.name;
    }
}

TEST(gportHold, TheHeldPortsHearThatTheHoldStands)
{
    testPort port;
    // The parked worker watches the stop event until it leaves: the event outlives the hold.
    gevent stop{true, false};
    gportHold hold;
    hold.objects.append(&port);
    ASSERT_TRUE(hold.hold(&stop));
    EXPECT_EQ(1, port.taken);
    EXPECT_EQ(6, port.state) << "taken once the worker is parked";
    hold.release();
}
