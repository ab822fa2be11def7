#include "base/grequest.h"

#include <atomic>

#include "base/gexception.h"
#include "base/gjournalSink.h"
#include "base/glockOrder.h"
#include "base/gsocketOutbox.h"
#include "base/gthread.h"

struct grequestQueueState {
    gqueue queue{glockRank::requestQueue};
    // Both guarded by the queue's mutex.
    int32_t stopping = 0;
    bool workerRunning = false;
    // Set by the worker as its last act; signalled while no worker runs.
    gevent stopped{false, false};
    std::atomic<gfileTime> workerStart{0};
    std::atomic<double> workerCpuUsage{0.0};
    std::atomic<void (*)()> changedScreensHook{nullptr};

    static grequestQueueState& get()
    {
        // Never destroyed: requests may be queued from static objects and from threads that
        // outlive the program's static state.
        static grequestQueueState& state = *new grequestQueueState;
        return state;
    }

    // A waiting sender gets the request back with its result; any other request, and one whose
    // sender stopped waiting, is deleted.
    static void finish(grequest* request, grequestResult result)
    {
        if (request->senderWaits) {
            grequestQueueState& s = get();
            gmutexLock lock(s.queue.mutex);
            // Decided under the lock that the abandoning sender takes, so exactly one of the
            // two deletes the request.
            if (!request->abandoned) {
                request->outcome = result;
                request->completion.set();
                return;
            }
        }
        delete request;
    }

    // Disposes of a request that will not run.
    static void cancel(grequest* request);
    static void cancelAll(gqueue& requests)
    {
        while (requests.oldest) {
            grequest* request = requests.oldest->get<grequest>();
            request->link.remove();
            cancel(request);
        }
    }

    static void runWorker(void*);
};

namespace {
thread_local bool onWorkerThread = false;

enum : int {
    requestFailedText = 60704,
    cancelFailedText = 60705,
    redrawFailedText = 60706,
};

void reportFault(int textId)
{
    gstr text("");
    text.appendFormat(gstr::loaded(textId), describeCurrentException());
    writeJournalEntry(text, journalFaultKind);
}
}

void grequestQueueState::cancel(grequest* request)
{
    try {
        request->cancel();
    } catch (...) {
        reportFault(cancelFailedText);
    }
    finish(request, grequestResult::notRun);
}

void grequestQueueState::runWorker(void*)
{
    grequestQueueState& s = get();
    onWorkerThread = true;
    s.workerStart = getCurrentFileTime();
    // While requests wait behind the one in hand, the link's senders are woken after a run of
    // them rather than after each: a burst of register changes leaves each connection in a few
    // sends. A lone request's posts leave as soon as it ends.
    constexpr int32_t heldRunsAtMost = 32;
    int32_t heldRuns = 0;
    // The worker's own: only this loop releases what its requests' posts hold.
    gsocketOutbox::wakeHold wakes;
    for (;;) {
        // A system call: taken between runs, not before each request of a burst.
        if (heldRuns == 0)
            s.workerCpuUsage = getThreadCpuUsage();
        s.queue.event.wait(gtimeout::forever);
        grequest* request;
        bool more = false;
        {
            gmutexLock lock(s.queue.mutex);
            if (s.stopping) {
                // What the last run posted leaves before the stop is told.
                wakes.release();
                // Both under the lock: a start that sees no worker also sees it stopped.
                onWorkerThread = false;
                s.workerRunning = false;
                s.stopped.set();
                return;
            }
            if (!s.queue.oldest) {
                // The requests were taken meanwhile: nothing stays held while the worker waits.
                wakes.release();
                heldRuns = 0;
                continue;
            }
            request = s.queue.oldest->get<grequest>();
            request->link.remove();
            more = s.queue.oldest != nullptr;
        }
        grequestResult result = grequestResult::ran;
        try {
            request->execute();
        } catch (...) {
            reportFault(requestFailedText);
            result = grequestResult::failed;
        }
        finish(request, result);
        // Before the screens' redraw: the peers hear of a lone change as soon as it is made.
        if (!more || ++heldRuns >= heldRunsAtMost) {
            wakes.release();
            heldRuns = 0;
        }
        if (void (*hook)() = s.changedScreensHook.load()) {
            try {
                hook();
            } catch (...) {
                reportFault(redrawFailedText);
            }
        }
    }
}

grequest::grequest() = default;

grequest::~grequest() = default;

void grequest::cancel() {}

grequestResult grequest::queue(grequestWait wait) { return hand(nullptr, wait == grequestWait::senderWaits); }

grequestResult grequest::queueWaiting(gevent* stop) { return hand(stop, true); }

grequestResult grequest::hand(gevent* stop, bool waits)
{
    grequestQueueState& s = grequestQueueState::get();
    bool accepted;
    bool waitsOnWorker = false;
    {
        gmutexLock lock(s.queue.mutex);
        waitsOnWorker = waits && onWorkerThread;
        // A wait that nothing would end is refused rather than left blocking for ever.
        accepted = !s.stopping && !(waits && (waitsOnWorker || !s.workerRunning));
        if (accepted) {
            senderWaits = waits ? 1 : 0;
            if (waits)
                completion.reset();
            link.queue(s.queue);
        }
    }
    if (!accepted) {
        if (waitsOnWorker)
            writeJournalEntry("request waited for on the request-queue thread itself: not run", journalFaultKind);
        delete this;
        return grequestResult::notRun;
    }
    if (!waits)
        return grequestResult::queued;
    // The worker owns the request until it sets the completion, so the wait must end.
    if (stop) {
        gevent* events[] = {&completion, stop};
        if (gevent::waitAny(events, 2, gtimeout::forever) != 0 && !completion.wait(gtimeout(0))) {
            bool cancelNow = false;
            bool left = false;
            {
                gmutexLock lock(s.queue.mutex);
                if (!completion.wait(gtimeout(0))) {
                    // Still in the worker's queue: taken out unrun. Anywhere else (in the
                    // worker's hands, or in the stop's list of waited requests) its finisher
                    // deletes it.
                    cancelNow = link.owner == &s.queue;
                    if (cancelNow)
                        link.remove();
                    else
                        abandoned = left = true;
                }
            }
            if (cancelNow) {
                try {
                    cancel();
                } catch (...) {
                    reportFault(cancelFailedText);
                }
                delete this;
                return grequestResult::abandoned;
            }
            // Not read from the request: its finisher may have deleted it already.
            if (left)
                return grequestResult::abandoned;
        }
    }
    while (!completion.wait(gtimeout::forever)) {
    }
    grequestResult result = outcome;
    delete this;
    return result;
}

void grequestDummy::execute() { throw gtextException("grequestDummy::execute() was called"); }

bool startRequestQueue()
{
    grequestQueueState& s = grequestQueueState::get();
    bool unflushed;
    {
        gmutexLock lock(s.queue.mutex);
        if (s.workerRunning)
            return true;
        unflushed = s.stopping != 0;
    }
    // What the last stop left queued belongs to the closed station: never run it in the next.
    if (unflushed)
        flushRequestQueue();
    bool started = false;
    {
        gmutexLock lock(s.queue.mutex);
        if (s.workerRunning)
            return true;
        s.stopping = 0;
        s.stopped.reset();
        s.workerRunning = true;
        gthread starter;
        started = starter.start(&grequestQueueState::runWorker, nullptr);
        if (!started) {
            s.workerRunning = false;
            s.stopped.set();
        }
    }
    // Written without the queue's lock: the journal must never wait behind it.
    if (started)
        threadStarted(threadUse::requestQueue);
    else
        journalRefusedThread(threadUse::requestQueue);
    return started;
}

bool stopRequestQueue()
{
    if (onWorkerThread) {
        writeJournalEntry("request queue stopped from its own thread: refused", journalFaultKind);
        return false;
    }
    grequestQueueState& s = grequestQueueState::get();
    // Nothing queued runs once stopping is set, so waiting senders are told now rather than at
    // the flush: a sender that the close itself waits for (a link session) can then end.
    gqueue released;
    {
        gmutexLock lock(s.queue.mutex);
        // The mutex is recursive: the marker is queued under the lock already held.
        (new grequestDummy)->queue(grequestWait::senderGoesOn);
        s.stopping = 1;
        for (gqueueObject* at = s.queue.oldest; at;) {
            gqueueObject* next = at->newer;
            if (at->get<grequest>()->senderWaits) {
                at->remove();
                at->queue(released);
            }
            at = next;
        }
    }
    grequestQueueState::cancelAll(released);
    while (!s.stopped.wait(gtimeout::forever)) {
    }
    return true;
}

void flushRequestQueue()
{
    grequestQueueState& s = grequestQueueState::get();
    for (;;) {
        grequest* request;
        {
            gmutexLock lock(s.queue.mutex);
            if (s.workerRunning)
                return;
            if (!s.queue.oldest) {
                s.stopping = 0;
                return;
            }
            request = s.queue.oldest->get<grequest>();
            request->link.remove();
        }
        grequestQueueState::cancel(request);
    }
}

int32_t countQueuedRequests()
{
    grequestQueueState& s = grequestQueueState::get();
    gmutexLock lock(s.queue.mutex);
    int32_t count = 0;
    for (gqueueObject* at = s.queue.oldest; at; at = at->newer)
        ++count;
    return count;
}

void cancelRequestsAfter(int32_t keep)
{
    grequestQueueState& s = grequestQueueState::get();
    gqueue dropped;
    {
        gmutexLock lock(s.queue.mutex);
        if (s.workerRunning)
            return;
        gqueueObject* at = s.queue.oldest;
        for (int32_t i = 0; at && i < keep; ++i)
            at = at->newer;
        while (at) {
            gqueueObject* next = at->newer;
            at->remove();
            at->queue(dropped);
            at = next;
        }
    }
    grequestQueueState::cancelAll(dropped);
}

bool isRequestQueueStopping()
{
    grequestQueueState& s = grequestQueueState::get();
    gmutexLock lock(s.queue.mutex);
    return s.stopping != 0;
}

bool isRequestQueueRunning()
{
    grequestQueueState& s = grequestQueueState::get();
    gmutexLock lock(s.queue.mutex);
    return s.workerRunning;
}

bool isRequestQueueThread() { return onWorkerThread; }

void setChangedScreensHook(void (*hook)()) { grequestQueueState::get().changedScreensHook = hook; }

int64_t requestQueueElapsedTime()
{
    gfileTime start = grequestQueueState::get().workerStart;
    return start == 0 ? 0 : getCurrentFileTime() - start;
}

double requestQueueCpuUsage() { return grequestQueueState::get().workerCpuUsage; }
