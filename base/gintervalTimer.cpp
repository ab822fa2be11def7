#include "base/gintervalTimer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "platform/clock.h"

namespace {

// A reschedule marks the list changed under the wake lock before it notifies, so the thread,
// which looks at the mark under that lock before it sleeps, never misses one.
struct timerService {
    gmutex listMutex{glockRank::intervalTimers}; // recursive: a firing timer may reschedule itself
    gintervalTimer* head = nullptr;
    std::mutex wakeLock;
    std::condition_variable woken;
    bool changed = false;
    bool stop = true;
    std::atomic<bool> running{false};
    uint32_t longest = 0;         // the longest interval: the thread never sleeps longer
    gevent stopped{false, false}; // created signalled: a stop without a start returns at once
};

timerService& service()
{
    static timerService s;
    return s;
}

bool later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

void detachAll(timerService& s)
{
    gmutexLock lock(s.listMutex);
    for (gintervalTimer* t = s.head; t;) {
        gintervalTimer* next = t->next;
        t->next = nullptr;
        t = next;
    }
    s.head = nullptr;
}

void serve(void*)
{
    timerService& s = service();
    for (;;) {
        uint32_t wait = s.longest;
        {
            gmutexLock lock(s.listMutex);
            uint32_t now = getTickCount();
            for (gintervalTimer* t = s.head; t; t = t->next)
                t->check(now, wait);
        }
        std::unique_lock<std::mutex> hold(s.wakeLock);
        if (!s.changed && !s.stop) {
            uint32_t slice = std::min(wait, gclock::current().longestBlindWait());
            s.woken.wait_for(hold, std::chrono::milliseconds(slice), [&] { return s.changed || s.stop; });
        }
        s.changed = false;
        if (s.stop)
            break;
    }
    detachAll(s);
    s.running = false;
    s.stopped.set();
}

}

bool gintervalTimer::add(int32_t fireAtOnce)
{
    timerService& s = service();
    if (interval <= 0 || s.running)
        return false;
    next = s.head;
    s.head = this;
    due = fireAtOnce ? 0 : 1;
    return true;
}

void gintervalTimer::reschedule(int32_t fireNow)
{
    timerService& s = service();
    {
        gmutexLock lock(s.listMutex);
        uint32_t tick = getTickCount();
        due = fireNow ? tick : tick + static_cast<uint32_t>(interval);
    }
    std::lock_guard<std::mutex> hold(s.wakeLock);
    s.changed = true;
    s.woken.notify_one();
}

void gintervalTimer::check(uint32_t now, uint32_t& wait)
{
    if (!later(due, now)) {
        fire();
        // Missed periods are skipped: the next due time is the first of the old phase that
        // lies after now, so a late timer fires once, not once per missed period.
        uint32_t step = static_cast<uint32_t>(interval);
        uint32_t behind = now - due;
        due += (behind / step + 1) * step;
    }
    uint32_t remaining = due - now;
    if (later(wait, remaining))
        wait = remaining;
}

int startTimerService()
{
    timerService& s = service();
    if (!s.head) {
        s.stopped.set();
        return 0;
    }
    {
        // The due times are set before the thread exists, so that a reschedule made as soon
        // as the start returned is not overwritten.
        gmutexLock lock(s.listMutex);
        s.longest = 0;
        for (gintervalTimer* t = s.head; t; t = t->next)
            if (later(static_cast<uint32_t>(t->interval), s.longest))
                s.longest = static_cast<uint32_t>(t->interval);
        uint32_t tick = getTickCount();
        for (gintervalTimer* t = s.head; t; t = t->next)
            t->due = t->due ? tick + static_cast<uint32_t>(t->interval) : tick;
    }
    {
        std::lock_guard<std::mutex> hold(s.wakeLock);
        s.stop = false;
        s.changed = false;
    }
    s.stopped.reset();
    s.running = true;
    gthread thread;
    if (thread.start(serve, nullptr)) {
        threadStarted(threadUse::timerService);
        return 1;
    }
    journalRefusedThread(threadUse::timerService);
    detachAll(s);
    s.running = false;
    s.stopped.set();
    return -1;
}

void stopTimerService()
{
    timerService& s = service();
    {
        std::lock_guard<std::mutex> hold(s.wakeLock);
        s.stop = true;
        s.woken.notify_one();
    }
    s.stopped.wait();
    // Also the timers added for a service that never started.
    detachAll(s);
}

bool isTimerServiceRunning() { return service().running; }
