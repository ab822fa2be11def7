#pragma once
// Locks, events, waits and port holds.
//
// A port hold takes the worker threads of a set of serial ports out of service: each worker
// calls gportHold::checkPoint once per pass of its polling loop, and while a standing hold lists
// its port it waits there, so that the holder can use the port alone. Holds stand in one global
// hold queue, oldest first; a worker that several holds list is held by each in turn.
#include <vector>

#include "base/garray.h"
#include "base/gqueue.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"

// The port object as holds see it.
class gholdablePort {
public:
    // Makes the port's worker leave any wait or transfer and go on to its next check point.
    virtual void abort(int moreWork) = 0;
    // The worker's status word: 6 while a hold keeps it at its check point, 1 when it goes on.
    virtual void setRunState(int state) = 0;
    // The hold stands: the aborts that brought the worker to its check point are spent, so that
    // the holder's own use of the port is not taken for one.
    virtual void holdTaken() {}
    // The holder was told to end while the worker is parked for it: whatever the holder is
    // exchanging on the port ends at once (the worker calls it from its check point).
    virtual void holderStopped() {}

protected:
    gholdablePort() = default;
    ~gholdablePort() = default;

private:
    friend class gportHold;
    // Whether a worker serves the port; guarded by the hold queue's mutex.
    bool workerLive = false;
};

class gportHold {
public:
    gportHold();
    // Ends a standing hold and returns once no held worker is still inside checkPoint for it.
    ~gportHold();
    gportHold(const gportHold&) = delete;
    gportHold& operator=(const gportHold&) = delete;

    // Starts the hold on the listed ports and returns once every port whose worker runs has
    // reached its check point. A worker that ends meanwhile is no longer waited for. False when
    // the wait failed. Throws "object already queued in gqueueObject::queue()" for a hold that
    // already stands. A released hold may be held again. With a stop event, the wait also ends
    // when it is signalled: the hold is then released at once and hold answers false, so that a
    // task told to end never waits for a worker that is slow to park. While the hold stands,
    // each parked worker keeps watch on the stop event for the holder, whose own thread may be
    // blocked in an exchange: when it is signalled the worker calls holderStopped once. The stop
    // event is manual-reset and outlives the hold.
    bool hold(gevent* stop = nullptr);
    // Ends the hold: the held workers go on.
    void release();

    // Called by a port's worker once per pass of its loop; returns when no standing hold lists
    // the port.
    static void checkPoint(gholdablePort& port);
    // Called by a port's worker when it begins and as its last act, so that holds wait only for
    // workers that can still arrive.
    static void workerStarted(gholdablePort& port);
    static void workerEnded(gholdablePort& port);

    // The held ports, listed by the holder before hold.
    garray<gholdablePort*> objects;

private:
    void waitForLeavers();
    // The parked worker's wait in checkPoint, keeping watch on the holder's stop event.
    static void waitForRelease(gportHold& hold, gholdablePort& port);

    gqueueObject link{this};
    // Listed ports whose workers have not yet reached their check point in this hold.
    gthreadSynchCounter arrivals;
    gevent released{false, false};
    // The holder's stop event, from hold; null without one.
    gevent* holderStop = nullptr;
    // Held workers blocked in checkPoint on this hold at this moment.
    gthreadSynchCounter inside;
    // Per listed port: its worker is awaited and has not arrived yet.
    std::vector<bool> awaited;
};
