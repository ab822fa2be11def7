#include "base/gsync.h"

#include <algorithm>

#include "base/glockOrder.h"

namespace {
gqueue& holdQueue()
{
    // Never destroyed: port workers may still pass their check point while the program exits.
    static gqueue& queue = *new gqueue(glockRank::portHolds);
    return queue;
}
}

gportHold::gportHold() = default;

namespace {
// A wait without time-out that the system fails must not count as done: the hold's objects are
// still in use behind it.
void waitForZero(gthreadSynchCounter& counter)
{
    while (!counter.waitForZero(gtimeout::forever)) {
    }
}
}

gportHold::~gportHold()
{
    if (link.owner)
        release();
    waitForLeavers();
}

void gportHold::waitForLeavers()
{
    waitForZero(inside);
    inside.settle();
}

bool gportHold::hold(gevent* stop)
{
    gqueue& queue = holdQueue();
    // A hold that stood before may still have workers on their way out of checkPoint: they must
    // leave with the old release, not be counted as arrivals of this one.
    if (!link.owner)
        waitForLeavers();
    {
        gmutexLock lock(queue.mutex);
        link.queue(queue);
        released.reset();
        holderStop = stop;
        awaited.assign(static_cast<size_t>(objects.count), false);
        int32_t waiting = 0;
        for (int32_t i = 0; i < objects.count; ++i) {
            gholdablePort* port = objects[i];
            bool listedBefore = std::find(objects.begin(), objects.begin() + i, port) != objects.begin() + i;
            if (port->workerLive && !listedBefore) {
                awaited[static_cast<size_t>(i)] = true;
                ++waiting;
            }
        }
        arrivals = waiting;
    }
    for (gholdablePort* port : objects)
        port->abort(0);
    bool arrived = false;
    if (!stop) {
        arrived = arrivals.waitForZero(gtimeout::forever);
    } else {
        // The stop comes first: when both are signalled the holder is leaving anyway.
        gevent* events[] = {stop, &arrivals.event};
        arrived = gevent::waitAny(events, 2) == 1;
        if (!arrived)
            release();
    }
    if (arrived)
        for (gholdablePort* port : objects)
            port->holdTaken();
    return arrived;
}

void gportHold::release()
{
    gqueue& queue = holdQueue();
    gmutexLock lock(queue.mutex);
    link.remove();
    released.set();
}

void gportHold::waitForRelease(gportHold& hold, gholdablePort& port)
{
    // The holder cannot watch its stop event while it blocks in a read of the port: the parked
    // worker does it for it, once (the event stays signalled until the holder is gone).
    if (hold.holderStop) {
        gevent* events[] = {&hold.released, hold.holderStop};
        int32_t which = -1;
        while ((which = gevent::waitAny(events, 2)) < 0) {
        }
        if (which == 0)
            return;
        port.holderStopped();
    }
    while (!hold.released.wait(gtimeout::forever)) {
    }
}

void gportHold::checkPoint(gholdablePort& port)
{
    gqueue& queue = holdQueue();
    queue.mutex.lock();
    gqueueObject* at = queue.oldest;
    while (at) {
        gportHold* hold = at->get<gportHold>();
        auto found = std::find(hold->objects.begin(), hold->objects.end(), &port);
        if (found == hold->objects.end()) {
            at = at->newer;
            continue;
        }
        ++hold->inside;
        size_t index = static_cast<size_t>(found - hold->objects.begin());
        bool awaited = hold->awaited[index];
        hold->awaited[index] = false;
        queue.mutex.release();
        // Parked before it counts as arrived: the holder, once every port has, finds them held.
        port.setRunState(6);
        if (awaited) {
            gmutexLock counted(queue.mutex);
            --hold->arrivals;
        }
        waitForRelease(*hold, port);
        port.setRunState(1);
        // The hold may be destroyed as soon as this count reaches 0.
        --hold->inside;
        queue.mutex.lock();
        at = queue.oldest;
    }
    queue.mutex.release();
}

void gportHold::workerStarted(gholdablePort& port)
{
    gmutexLock lock(holdQueue().mutex);
    port.workerLive = true;
}

void gportHold::workerEnded(gholdablePort& port)
{
    gqueue& queue = holdQueue();
    gmutexLock lock(queue.mutex);
    port.workerLive = false;
    for (gqueueObject* at = queue.oldest; at; at = at->newer) {
        gportHold* hold = at->get<gportHold>();
        for (int32_t i = 0; i < hold->objects.count; ++i) {
            if (hold->objects[i] == &port && hold->awaited[static_cast<size_t>(i)]) {
                hold->awaited[static_cast<size_t>(i)] = false;
                --hold->arrivals;
            }
        }
    }
}
