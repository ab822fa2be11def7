#pragma once
// The mutex, the event and the scoped lock that every thread of the system synchronises with.
// base/gsync.h gathers them with the counters, queues and port holds built on them.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/grankedMutex.h"
#include "base/gtimeout.h"

class guiThread;

// A recursive mutex: its owner may take it again and releases it as often as it took it.
class gmutex {
public:
    explicit gmutex(bool initiallyOwned = false);
    // One of the lock order (base/glockOrder.h), checked as base/grankedMutex.h says;
    // glockRank{} leaves it out of the order.
    explicit gmutex(glockRank rank);
    ~gmutex();
    gmutex(const gmutex&) = delete;
    gmutex& operator=(const gmutex&) = delete;

    // True when the mutex was obtained; false when the time-out passed or the wait failed.
    bool lock(gtimeout timeout = gtimeout::forever);
    void release();
    // For std::lock_guard and std::unique_lock.
    void unlock() { release(); }
    bool try_lock() { return lock(gtimeout(0)); }

private:
    bool obtain(gtimeout timeout);

    std::recursive_timed_mutex handle;
#if defined(MORVIK_LOCK_RANKS)
    // 0: not in the order, not checked.
    int32_t rank = 0;
#endif
};

// An event, manual or automatic reset. A successful wait on an automatic-reset event consumes
// the signal, so only one waiter goes through per set.
class gevent {
public:
    explicit gevent(bool createReset = false, bool autoReset = false);
    ~gevent();
    gevent(const gevent&) = delete;
    gevent& operator=(const gevent&) = delete;

    // True when the event was signalled within the time-out; false when the time-out passed or
    // the wait failed. On the user-interface thread the events are handled while it waits.
    bool wait(gtimeout timeout = gtimeout::forever);
    void set();
    void reset();

    // Waits until one of the events is signalled: the index of the first signalled one in
    // the order given (its signal taken as wait takes it), or -1 when the time-out passed.
    // On the user-interface thread the events are handled while it waits.
    static int32_t waitAny(gevent* const* events, int32_t count, gtimeout timeout = gtimeout::forever);

private:
    struct watcher;
    bool waitHandlingEvents(guiThread& ui, gtimeout timeout);
    // Takes the signal when there is one (an automatic-reset event is then reset).
    bool take();

    std::mutex guard;
    std::condition_variable changed;
    bool signalled;
    const bool autoReset;
    // Waits of the user-interface thread on this event, which set must wake.
    int32_t uiWaits = 0;
    // Threads in waitAny on this event among others; set pokes them.
    std::vector<watcher*> watchers;
};

// Holds a mutex for its own lifetime. A lock made with a finite time-out may not get the mutex:
// isLocked tells, and only a mutex that was obtained is released.
class gmutexLock {
public:
    explicit gmutexLock(gmutex& mutex, gtimeout timeout = gtimeout::forever);
    ~gmutexLock();
    gmutexLock(const gmutexLock&) = delete;
    gmutexLock& operator=(const gmutexLock&) = delete;

    bool isLocked() const { return locked; }

private:
    gmutex& mutex;
    bool locked;
};
