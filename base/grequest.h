#pragma once
// Requests and the request queue.
//
// The station model is changed on one thread only, the request-queue worker (the model thread).
// Every other thread that changes the model, or reads it consistently, queues a request; the
// worker runs the requests one at a time in the order they were queued. The worker runs while
// a station is open: the station open starts it and the station close stops it, then disposes
// of what is still queued.
#include <cstdint>

#include "base/gqueue.h"
#include "base/gsyncObjects.h"
#include "platform/clock.h"

// What became of a request handed to the queue.
enum class grequestResult {
    queued,    // not waited for: the queue owns it and will run it
    ran,       // waited for: it ran to its end
    failed,    // waited for: it ran and threw; the journal has the text
    notRun,    // deleted unrun: the queue was stopping, it was cancelled at the close, or a wait
               // could not be served (no worker, or the sender is the worker itself)
    abandoned, // waited for, but the sender stopped waiting first (its stop event): the request
               // was cancelled unrun, or runs and is deleted without the sender
};

// Whether the sender of a request waits for it to run. Only a waiting sender may hand the request
// pointers into its own stack frame: one that goes on may have returned before the request runs.
enum class grequestWait : bool { senderGoesOn, senderWaits };

class grequest {
public:
    grequest();
    virtual ~grequest();
    grequest(const grequest&) = delete;
    grequest& operator=(const grequest&) = delete;

    virtual void execute() = 0;
    // Called for a request that the station close disposes of without running it; for a
    // waited-for request, on the stopping thread while the worker may still run another one.
    virtual void cancel();

    // Hands the request to the queue; the caller must not touch it afterwards, whatever the
    // result. A waiting sender returns once the request has run (or is known not to run) and the
    // request has been deleted; the results reach it through what execute wrote into the sender's
    // own data. Waiting is refused on the worker's own thread and while no worker runs.
    grequestResult queue(grequestWait wait);
    // Queues and waits as queue(senderWaits), but the wait also ends when stop is signalled (a
    // task told to end at once), with "abandoned": a request still queued is then cancelled and
    // deleted at once; one the worker holds is deleted by the worker after it ran, so execute
    // must reach only what the request owns or what outlives the queue's run (the model). A
    // null stop waits as queue(senderWaits).
    grequestResult queueWaiting(gevent* stop);

    gqueueObject link{this};
    gevent completion{false, false};
    int32_t senderWaits = 0;

private:
    friend struct grequestQueueState;
    grequestResult hand(gevent* stop, bool waits);
    grequestResult outcome = grequestResult::notRun;
    // Set under the queue's mutex by a sender that stopped waiting while the worker held the
    // request: whoever finishes it then deletes it.
    bool abandoned = false;
};

// The stop marker: queued by the stop to wake the worker, never run.
class grequestDummy : public grequest {
public:
    // Throws "grequestDummy::execute() was called".
    void execute() override;
};

// Starts the worker (station open). Requests queued while it was stopped run first, in order.
// False when the worker thread could not be made; the queue then stays stopped.
bool startRequestQueue();
// Stops the worker and returns once it has ended (station close). From the call on nothing
// queued runs: waiting senders are cancelled and learn "not run" at once, before the worker has
// finished the request in hand; the other requests stay queued until flushRequestQueue; requests
// queued from now on are deleted unrun. Refused (false) on the worker's own thread.
bool stopRequestQueue();
// After the stop: cancels what is still queued, in order; waiting senders learn "not run", the
// others are deleted. Then the queue takes requests again for the next start.
void flushRequestQueue();
// While no worker runs: how many requests wait, and the cancelling of all but the first keep
// of them, in order (the requests that a model queued while it was read, when it is destroyed
// unstarted).
int32_t countQueuedRequests();
void cancelRequestsAfter(int32_t keep);
bool isRequestQueueStopping();
// True from a successful start until the worker has ended.
bool isRequestQueueRunning();
// True on the worker's own thread.
bool isRequestQueueThread();

// Called on the worker after every request; the screens install the hand-over of their changed
// areas to their windows. Null removes it.
void setChangedScreensHook(void (*hook)());

// For the performance figures: the time since the worker started (100 ns units) and its CPU
// usage in percent as last measured.
int64_t requestQueueElapsedTime();
double requestQueueCpuUsage();
