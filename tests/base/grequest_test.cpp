/*
 * Exercises the request queue, in which one worker thread runs request objects handed over by
 * other threads. The requests of a test write their runs, cancellations and deletions into a
 * shared record, and the tests compare that record with the expected order and check the result
 * the sender got. A gate event can hold the worker inside one request, so that a test can line up
 * work, stop the queue or release a sender at a known moment. The queue belongs to the process and
 * not to a test, so a test must end with a stop followed by a flush, or leftover requests and the
 * stopping state would reach the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/gexception.h"
#include "base/grequest.h"
#include "base/gsocketOutbox.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "platform/thread.h"
#include "support/outboxPair.h"
#include "support/recordingJournal.h"
#include "support/testJournal.h"
#include "support/testRequests.h"
#include "support/waitUntil.h"

namespace {
// What the requests of a test did, in the order they did it.
struct record {
    // Guards events only: the worker and the sending threads both write notes. The two atomics
    // below are used without it.
    std::mutex lock;
    std::vector<std::string> events;
    std::atomic<int> running{0};
    // Latches: once two runs have overlapped it stays true, so a single check at the end of a test
    // is enough.
    std::atomic<bool> overlapped{false};

    void note(const std::string& e)
    {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(e);
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
};

class recordedRequest : public grequest {
public:
    recordedRequest(record& r, std::string name) : r(r), name(std::move(name)) {}
    // Deletion shows who owned the request last. A sender that goes on leaves it to the worker; a
    // waited-for, cancelled or refused one is normally deleted on another thread. The record must
    // outlive the request, since the destructor still writes to it.
    ~recordedRequest() override { r.note("delete " + name + (isRequestQueueThread() ? " on worker" : " elsewhere")); }
    void execute() override
    {
        // The increment counts this run too, so a result of 2 means that another request is inside
        // execute() at the same moment.
        if (++r.running > 1)
            r.overlapped = true;
        r.note("run " + name);
        --r.running;
    }
    void cancel() override { r.note("cancel " + name); }

    record& r;
    std::string name;
};

class throwingRequest : public grequest {
public:
    void execute() override { throw gtextException("register table damaged"); }
};

// Posts its message to the outbox, as a register change reaches a linked console.
class postRequest : public grequest {
public:
    postRequest(gsocketOutbox& outbox, std::string message) : outbox(outbox), message(std::move(message)) {}
    void execute() override { EXPECT_TRUE(outbox.post(message.data(), message.size())); }
    gsocketOutbox& outbox;
    std::string message;
};

// Atomic because the hook counts on the worker's thread while the test reads on its own; at
// namespace scope so that the hook needs no capture.
std::atomic<int> hookCalls{0};

// Whether the watched outbox's wake-up was held after each request (the hook runs once the
// worker decided).
std::mutex heldLock;
// Set before noteHeld is installed as the hook, which dereferences it without a check.
gsocketOutbox* watchedOutbox = nullptr;
std::vector<bool> heldAfterRequest;
// Adds one entry per request, so the index in heldAfterRequest is the position of the request
// since the last clear.
void noteHeld()
{
    std::lock_guard hold(heldLock);
    heldAfterRequest.push_back(watchedOutbox->hasHeldWake());
}
size_t requestsNoted()
{
    std::lock_guard hold(heldLock);
    return heldAfterRequest.size();
}

class requestQueue : public ::testing::Test {
protected:
    // The order matters. The gate opens first, because the stop waits for the request in hand and
    // would otherwise hang on one still held there. The flush comes last: it cancels what is left
    // and ends the stopping state. This also tidies up after a test that an ASSERT cut short.
    void TearDown() override
    {
        gate.set();
        setChangedScreensHook(nullptr);
        stopRequestQueue();
        flushRequestQueue();
        EXPECT_FALSE(isRequestQueueStopping());
    }
    // Starts the worker and keeps it inside a request until the gate opens.
    void startAndOccupy()
    {
        ASSERT_TRUE(startRequestQueue());
        (new gateRequest(gate, entered))->queue(grequestWait::senderGoesOn);
        // Waits until the worker is really inside the request. Otherwise a stop could come first
        // and find the gate request still queued, with no run in hand to wait for.
        ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
    }
    // Stops the occupied worker: the stop waits until the request in hand has ended.
    void stopWhileOccupied()
    {
        std::atomic<bool> stopped{false};
        // The stop blocks until the gate opens, and this thread is the one that opens it, so the
        // stop needs a thread of its own.
        std::thread stopper([&] {
            EXPECT_TRUE(stopRequestQueue());
            stopped = true;
        });
        // The stopping state shows as soon as the stop is decided, well before the worker ends.
        // That gives a moment at which stopped must still be false.
        ASSERT_TRUE(waitUntil([] { return isRequestQueueStopping(); }));
        EXPECT_FALSE(stopped);
        gate.set();
        stopper.join();
        // The state outlasts the stop itself; a flush or a new start clears it.
        EXPECT_TRUE(isRequestQueueStopping());
    }

    // These members live until after TearDown, whose flush may still cancel and delete requests
    // that refer to them.
    record r;
    recordingJournal journal;
    gevent gate{true, false};
    std::atomic<bool> entered{false};
};
}

TEST_F(requestQueue, RequestsQueuedBeforeTheStartRunInOrderWhenItStarts)
{
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(grequestResult::queued, (new recordedRequest(r, std::to_string(i)))->queue(grequestWait::senderGoesOn));
    // Without a worker the requests are only kept: neither run nor deleted.
    EXPECT_TRUE(r.snapshot().empty());
    ASSERT_TRUE(startRequestQueue());
    // The queue is first in, first out, so when this wait returns the 20 earlier requests have
    // been run and deleted, and the record is complete without further waiting.
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "last"))->queue(grequestWait::senderWaits));

    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        expected.push_back("run " + std::to_string(i));
        expected.push_back("delete " + std::to_string(i) + " on worker");
    }
    expected.push_back("run last");
    // A waited-for request is deleted by its sender, before queue() returns, hence "elsewhere".
    expected.push_back("delete last elsewhere");
    EXPECT_EQ(expected, r.snapshot());
}

TEST_F(requestQueue, RequestsFromManyThreadsRunOneAtATimeInEachSendersOrder)
{
    ASSERT_TRUE(startRequestQueue());
    constexpr int senders = 4, perSender = 50;
    std::vector<std::thread> threads;
    std::atomic<int> notRan{0};
    for (int s = 0; s < senders; ++s)
        threads.emplace_back([&, s] {
            for (int i = 0; i < perSender; ++i) {
                auto* q = new recordedRequest(r, std::to_string(s) + ":" + std::to_string(i));
                // Every fifth request is waited for.
                const bool waits = i % 5 == 0;
                // From here on q must not be touched: the worker may already have deleted it, or
                // queue() itself has.
                grequestResult res = q->queue(waits ? grequestWait::senderWaits : grequestWait::senderGoesOn);
                if (res != (waits ? grequestResult::ran : grequestResult::queued))
                    ++notRan;
            }
        });
    for (auto& t : threads)
        t.join();
    // Queued after all senders have ended, so it stands behind their 200 requests, and its return
    // means that those have run.
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "end"))->queue(grequestWait::senderWaits));
    EXPECT_EQ(0, notRan);
    EXPECT_FALSE(r.overlapped);

    std::vector<int> next(senders, 0);
    int runs = 0;
    for (const std::string& e : r.snapshot()) {
        // Leaves out the deletions and the closing request, which has no colon to split at.
        if (e.rfind("run ", 0) != 0 || e == "run end")
            continue;
        ++runs;
        size_t colon = e.find(':');
        // For "run 2:17" the colon is at index 5, so one character from index 4 gives sender 2,
        // and what follows the colon gives its request 17.
        int s = std::stoi(e.substr(4, colon - 4));
        // The next number of this sender must come up exactly, so a skipped, repeated or swapped
        // request fails here.
        EXPECT_EQ(next[static_cast<size_t>(s)]++, std::stoi(e.substr(colon + 1))) << e;
    }
    EXPECT_EQ(senders * perSender, runs);
}

TEST_F(requestQueue, ChangedScreensHookRunsAfterEveryRequest)
{
    hookCalls = 0;
    setChangedScreensHook([] { ++hookCalls; });
    ASSERT_TRUE(startRequestQueue());
    for (int i = 0; i < 5; ++i)
        (new recordedRequest(r, std::to_string(i)))->queue(grequestWait::senderGoesOn);
    (new throwingRequest)->queue(grequestWait::senderGoesOn);
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "last"))->queue(grequestWait::senderWaits));
    ASSERT_TRUE(stopRequestQueue());
    // Five recorded requests, the throwing one and the last make 7. The count is read after the
    // stop, when the worker has ended and no hook call can be pending; the stop adds none of its
    // own.
    EXPECT_EQ(7, hookCalls);
}

// The worker holds back the wake-ups that a run of requests gives the idle senders and hands
// them at the run's end, or after 32 requests; a lone request's posts leave as soon as it ends.
TEST_F(requestQueue, SendersAreWokenAfterARunOfRequestsAndAtOnceAfterALoneOne)
{
    connectedPair pair;
    pair.open({});
    // Once all it was given is sent, the sender waits for the next post.
    auto idle = [&] { ASSERT_TRUE(pair.outbox->waitUntilSent(gtimeout(30000))); };
    // A first message goes all the way through, so that the sender is known to be idle and later
    // posts need a wake-up.
    ASSERT_TRUE(pair.outbox->post("0", 1));
    idle();
    EXPECT_EQ("0", pair.read(1));
    watchedOutbox = pair.outbox.get();
    // No lock is needed yet: the hook is not installed and the worker has not started.
    heldAfterRequest.clear();
    setChangedScreensHook(noteHeld);

    // The gate's request runs alone; the 40 behind it form a run.
    startAndOccupy();
    // More than 32, so that both releases show: one at the limit and one at the end of the run.
    constexpr int run = 40;
    std::string all;
    for (int i = 0; i < run; ++i) {
        // Numbered from <100> to <139>, so each message is five bytes and the 200 bytes read back
        // reveal any loss or change of order.
        std::string message = "<" + std::to_string(100 + i) + ">";
        all += message;
        (new postRequest(*pair.outbox, message))->queue(grequestWait::senderGoesOn);
    }
    gate.set();
    // One note for the gate's request and 40 for the run. The hook runs after the request, so the
    // notes are awaited and not assumed.
    ASSERT_TRUE(waitUntil([] { return requestsNoted() == 1 + run; }));
    EXPECT_EQ(all, pair.read(all.size()));
    {
        std::lock_guard hold(heldLock);
        EXPECT_FALSE(heldAfterRequest[0]) << "the gate's request";
        // Index 0 is the gate's request, so the run has indexes 1 to 40: held from 1 to 31,
        // released at 32, and released again at 40 when nothing is left behind it.
        for (int i = 1; i < 32; ++i)
            EXPECT_TRUE(heldAfterRequest[static_cast<size_t>(i)]) << "request " << i << " of the run";
        EXPECT_FALSE(heldAfterRequest[32]) << "released after 32 requests";
        EXPECT_FALSE(heldAfterRequest[run]) << "released at the run's end";
    }

    idle();
    EXPECT_EQ(grequestResult::ran, (new postRequest(*pair.outbox, "<lone>"))->queue(grequestWait::senderWaits));
    // The waiting sender can get its result before the hook has noted the request, so the 42nd
    // note is awaited separately.
    ASSERT_TRUE(waitUntil([] { return requestsNoted() == 2 + run; }));
    EXPECT_EQ("<lone>", pair.read(6));
    std::lock_guard hold(heldLock);
    EXPECT_FALSE(heldAfterRequest.back()) << "a lone request";
}

TEST_F(requestQueue, ExceptionOfARequestGoesToTheJournalAndTheWorkerGoesOn)
{
    ASSERT_TRUE(startRequestQueue());
    (new throwingRequest)->queue(grequestWait::senderGoesOn);
    EXPECT_EQ(grequestResult::failed, (new throwingRequest)->queue(grequestWait::senderWaits));
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "after"))->queue(grequestWait::senderWaits));
    auto entries = journal.snapshot();
    ASSERT_EQ(2u, entries.size());
    for (auto& e : entries) {
        // The literal is split because a hex escape takes in every hex digit that follows: joined,
        // the "c" of "chec" would become part of \xC9.
        EXPECT_EQ("\xC9"
                  "chec d'une requ\xEAte\xA0: register table damaged",
                  e.text);
        EXPECT_EQ(journalFaultKind, e.kind);
    }
    // The throwing requests write nothing to the record, so only the one that followed them
    // appears.
    EXPECT_EQ(std::vector<std::string>({"run after", "delete after elsewhere"}), r.snapshot());
}

TEST_F(requestQueue, StopLeavesQueuedRequestsUnrunAndTheFlushCancelsThemInOrder)
{
    startAndOccupy();
    (new recordedRequest(r, "a"))->queue(grequestWait::senderGoesOn);
    (new recordedRequest(r, "b"))->queue(grequestWait::senderGoesOn);
    // Starts with a value other than the expected one, so that the check after the join proves an
    // answer was given.
    grequestResult waited = grequestResult::queued;
    std::atomic<bool> senderDone{false};
    std::thread sender([&] {
        waited = (new recordedRequest(r, "w"))->queue(grequestWait::senderWaits);
        senderDone = true;
    });
    // Nothing makes sure that "w" is queued before this stop begins. Either order must give its
    // sender notRun, by cancellation or by refusal.
    stopWhileOccupied();

    // Queued during the stop: deleted at once, and a waiting sender hears so at once.
    EXPECT_EQ(grequestResult::notRun, (new recordedRequest(r, "late"))->queue(grequestWait::senderGoesOn));
    EXPECT_EQ(grequestResult::notRun, (new recordedRequest(r, "lateWaited"))->queue(grequestWait::senderWaits));

    flushRequestQueue();
    EXPECT_FALSE(isRequestQueueStopping());
    sender.join();
    EXPECT_EQ(grequestResult::notRun, waited);

    std::vector<std::string> events = r.snapshot();
    for (const std::string& e : events)
        EXPECT_NE(0u, e.rfind("run ", 0)) << "ran during the stop: " << e;
    // Position of the first matching event; one that is missing gives the size of the list.
    auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    EXPECT_LT(at("cancel a"), at("delete a elsewhere"));
    EXPECT_LT(at("delete a elsewhere"), at("cancel b"));
    EXPECT_LT(at("cancel b"), at("delete b elsewhere"));
    // The waited-for request is deleted by its sender, whether it was cancelled or dropped.
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "delete w elsewhere"));
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "delete late elsewhere"));
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "delete lateWaited elsewhere"));
}

TEST_F(requestQueue, WaitingSenderLearnsNotRunWhenTheStopDecidesNotWhenTheWorkerEnds)
{
    startAndOccupy();
    (new recordedRequest(r, "a"))->queue(grequestWait::senderGoesOn);
    // The pointer is kept only to watch the completion. The sender's thread deletes the request,
    // so it must not be used once the stop has begun.
    auto* waited = new recordedRequest(r, "w");
    std::atomic<grequestResult> result{grequestResult::queued};
    std::thread sender([&] { result = waited->queue(grequestWait::senderWaits); });
    // The completion is reset under the queue's lock as the request is linked in.
    ASSERT_TRUE(waitUntil([&] { return !waited->completion.wait(gtimeout(0)); }));

    std::thread stopper([] { EXPECT_TRUE(stopRequestQueue()); });
    // The worker is still inside the gate request, yet the sender already knows.
    sender.join();
    // The join above returned while the gate was still closed, so the answer cannot have depended
    // on the worker ending.
    EXPECT_EQ(grequestResult::notRun, result.load());
    EXPECT_TRUE(isRequestQueueRunning());
    gate.set();
    stopper.join();
    EXPECT_FALSE(isRequestQueueRunning());
    flushRequestQueue();
    // "w" comes before "a" although it was queued later: the stop itself settles the waited-for
    // request, while "a" stays queued until the flush.
    EXPECT_EQ((std::vector<std::string>{"cancel w", "delete w elsewhere", "cancel a", "delete a elsewhere"}), r.snapshot());
}

// Runs until its gate opens, like gateRequest, and records its end and deletion.
class heldNoteRequest : public recordedRequest {
public:
    heldNoteRequest(record& r, std::string name, gevent& gate, std::atomic<bool>& entered)
        : recordedRequest(r, std::move(name)), gate(gate), entered(entered)
    {}
    void execute() override
    {
        // Set before the wait, so that the test can tell the worker has taken the request.
        entered = true;
        gate.wait(gtimeout::forever);
        // The base class notes the run only after the gate has opened, so "run" in the record
        // marks the end of the hold.
        recordedRequest::execute();
    }
    gevent& gate;
    std::atomic<bool>& entered;
};

TEST_F(requestQueue, SenderToldToStopLeavesTheWaitAndTheRequestIsCancelledOrLeftToTheWorker)
{
    // Still queued behind a busy worker: taken out and cancelled by the sender, never run.
    startAndOccupy();
    gevent stop{true, false};
    std::atomic<grequestResult> result{grequestResult::queued};
    auto* queued = new recordedRequest(r, "q");
    std::thread sender([&] { result = queued->queueWaiting(&stop); });
    // The request in the worker's hands is not counted, so 1 means exactly that "q" is queued.
    ASSERT_TRUE(waitUntil([] { return countQueuedRequests() == 1; }));
    stop.set();
    sender.join();
    EXPECT_EQ(grequestResult::abandoned, result.load());
    EXPECT_EQ(0, countQueuedRequests());
    EXPECT_EQ((std::vector<std::string>{"cancel q", "delete q elsewhere"}), r.snapshot());
    gate.set();

    // In the worker's hands: the sender goes, the worker runs it to its end and deletes it.
    stop.reset();
    gevent hold{true, false};
    std::atomic<bool> held{false};
    auto* running = new heldNoteRequest(r, "h", hold, held);
    std::thread second([&] { result = running->queueWaiting(&stop); });
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    stop.set();
    second.join();
    EXPECT_EQ(grequestResult::abandoned, result.load());
    // Opened only after the sender has been joined, which shows that the sender left while the
    // request was still running.
    hold.set();
    // Nobody waits for this request any more, so its end is seen only by the record growing from
    // two events to four.
    ASSERT_TRUE(waitUntil([&] { return r.snapshot().size() == 4; }));
    EXPECT_EQ((std::vector<std::string>{"cancel q", "delete q elsewhere", "run h", "delete h on worker"}), r.snapshot());

    // Not told to stop: the wait ends with the run, as queue(true).
    stop.reset();
    // The event had to be reset first; still set, it would make the sender abandon this wait too.
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "n"))->queueWaiting(&stop));
}

TEST_F(requestQueue, StopWithAnEmptyQueueEndsTheWorkerAndTheQueueRestarts)
{
    ASSERT_TRUE(startRequestQueue());
    ASSERT_TRUE(stopRequestQueue());
    EXPECT_TRUE(isRequestQueueStopping());
    flushRequestQueue();
    EXPECT_FALSE(isRequestQueueStopping());
    EXPECT_TRUE(journal.snapshot().empty()); // the marker was never run

    (new recordedRequest(r, "between"))->queue(grequestWait::senderGoesOn);
    // The flush ended the stopping state, so "between" was kept for this worker. Queued during the
    // stop, it would have been deleted at once.
    ASSERT_TRUE(startRequestQueue());
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "next"))->queue(grequestWait::senderWaits));
    EXPECT_EQ((std::vector<std::string>{"run between", "delete between on worker", "run next", "delete next elsewhere"}),
              r.snapshot());
}

TEST_F(requestQueue, WaitingWhileNoWorkerRunsReportsNotRun)
{
    // With no worker there is nobody to end the wait, so the request is refused and deleted at
    // once, without a cancel. A sender that goes on would have had its request kept.
    EXPECT_EQ(grequestResult::notRun, (new recordedRequest(r, "w"))->queue(grequestWait::senderWaits));
    EXPECT_EQ(std::vector<std::string>{"delete w elsewhere"}, r.snapshot());
}

TEST_F(requestQueue, WaitingOrStoppingOnTheWorkersOwnThreadIsRefused)
{
    // Static because a local class cannot use the automatic variables of the function around it.
    static grequestResult inner;
    static bool stopRefused;
    class nested : public grequest {
    public:
        explicit nested(record& r) : r(r) {}
        void execute() override
        {
            // Waiting here would never end: the only thread that could run the inner request is
            // the one waiting. The stop below would likewise wait for its own thread.
            inner = (new recordedRequest(r, "inner"))->queue(grequestWait::senderWaits);
            stopRefused = !stopRequestQueue();
        }
        record& r;
    };
    inner = grequestResult::queued;
    stopRefused = false;
    ASSERT_TRUE(startRequestQueue());
    EXPECT_EQ(grequestResult::ran, (new nested(r))->queue(grequestWait::senderWaits));
    EXPECT_EQ(grequestResult::notRun, inner);
    EXPECT_TRUE(stopRefused);
    EXPECT_FALSE(isRequestQueueStopping());
    EXPECT_EQ(std::vector<std::string>{"delete inner on worker"}, r.snapshot());
    // One entry for each refusal: the wait and the stop.
    EXPECT_EQ(2u, journal.size());
}

TEST_F(requestQueue, WorkerThatCannotStartLeavesTheQueueStopped)
{
    (new recordedRequest(r, "kept"))->queue(grequestWait::senderGoesOn);
    failNextThreadStarts(1);
    EXPECT_FALSE(startRequestQueue());
    // The failed start is journalled once, and "kept" stays in the queue.
    EXPECT_EQ(1u, journal.size());
    EXPECT_EQ(grequestResult::notRun, (new recordedRequest(r, "w"))->queue(grequestWait::senderWaits));
    ASSERT_TRUE(stopRequestQueue()); // nothing to wait for
    flushRequestQueue();
    // "w" is refused at once, while "kept" is cancelled only by the flush, hence this order.
    EXPECT_EQ((std::vector<std::string>{"delete w elsewhere", "cancel kept", "delete kept elsewhere"}), r.snapshot());
}

TEST_F(requestQueue, PerformanceFiguresFollowTheWorker)
{
    gmanualClock clock;
    clock.wall = fileTimeFromUnix(1700000000, 0);
    // Installed before the worker starts, so that the start time is taken from this clock as well.
    gclock* previous = gclock::install(&clock);
    ASSERT_TRUE(startRequestQueue());
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "x"))->queue(grequestWait::senderWaits));
    clock.advance(1500);
    // Times are in units of 100 ns: 1500 ms times 10000 gives 15000000.
    EXPECT_EQ(15000000, requestQueueElapsedTime());
    // The manual clock is a local object, and the part below needs time that really passes.
    gclock::install(previous);

    // The worker's own share: it waited a while, then worked; the figure is taken before
    // its next wait, which a second request makes sure has happened.
    gevent never{true, false};
    never.wait(gtimeout(100));
    struct burn : grequest {
        void execute() override
        {
            int64_t start = getThreadCpuTime();
            // Volatile keeps the compiler from dropping the loop body.
            volatile uint64_t x = 0;
            // Measured in the thread's own CPU time, so being preempted does not shorten the work.
            while (getThreadCpuTime() < start + 50000) // 5 ms of work
                x = x + 1;
        }
    };
    EXPECT_EQ(grequestResult::ran, (new burn)->queue(grequestWait::senderWaits));
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "after"))->queue(grequestWait::senderWaits));
    // The bounds are loose on purpose: 5 ms of work against at least 100 ms of waiting is about 5
    // percent, and a busy machine may shift that.
    EXPECT_GT(requestQueueCpuUsage(), 0.0);
    EXPECT_LT(requestQueueCpuUsage(), 50.0);
}

TEST_F(requestQueue, StartAfterAStopThatWasNotFlushedRunsNothingOfTheClosedStation)
{
    startAndOccupy();
    (new recordedRequest(r, "old"))->queue(grequestWait::senderGoesOn);
    stopWhileOccupied();

    // Neither the stop marker nor the old station's request may run in the next one.
    ASSERT_TRUE(startRequestQueue());
    EXPECT_FALSE(isRequestQueueStopping());
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "new"))->queue(grequestWait::senderWaits));
    EXPECT_EQ((std::vector<std::string>{"cancel old", "delete old elsewhere", "run new", "delete new elsewhere"}), r.snapshot());
    EXPECT_EQ(0u, journal.size());
}

TEST_F(requestQueue, JournalThatFailsInTurnDoesNotEndTheWorker)
{
    class failingSink : public gjournalSink {
    public:
        // Installed for the life of the object. It is destroyed when the test body ends, so the
        // previous sink is back before TearDown runs.
        failingSink() { previous = gjournalSink::install(this); }
        ~failingSink() override { gjournalSink::install(previous); }
        void writeEntry(const gstr&, plogKind) override
        {
            ++calls;
            throw gtextException("journal disk full");
        }
        // Atomic because the entry is written on the worker's thread.
        std::atomic<int> calls{0};
        gjournalSink* previous;
    } sink;
    ASSERT_TRUE(startRequestQueue());
    EXPECT_EQ(grequestResult::failed, (new throwingRequest)->queue(grequestWait::senderWaits));
    // Exactly one call: the sink's own exception is not journalled in turn, which would only fail
    // again.
    EXPECT_EQ(1, sink.calls);
    EXPECT_EQ(grequestResult::ran, (new recordedRequest(r, "after"))->queue(grequestWait::senderWaits));
}

// Uses no fixture, so it installs its own journal and has to stop and flush the queue itself.
TEST(requestQueueJournal, FailedRequestReachesTheJournalFileAndTheLogWindow)
{
    testJournal journal;
    ASSERT_TRUE(startRequestQueue());
    EXPECT_EQ(grequestResult::failed, (new throwingRequest)->queue(grequestWait::senderWaits));
    ASSERT_TRUE(stopRequestQueue());
    flushRequestQueue();

    std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("R ", lines[0].substr(0, 2));
    const std::string text = " - Échec d'une requête\u00a0: register table damaged";
    // Guards the subtraction below: sizes are unsigned, and a shorter line would wrap to a huge
    // offset.
    ASSERT_GE(lines[0].size(), text.size());
    EXPECT_EQ(text, lines[0].substr(lines[0].size() - text.size()));
    std::vector<recordingDisplay::entry> shown = journal.display.entries();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(journalFaultKind, shown[0].kind);
    // Caught faults stay on this computer.
    EXPECT_TRUE(journal.links.entries().empty());
}
