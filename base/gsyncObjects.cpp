#include "base/gsyncObjects.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#include "platform/uithread.h"

gmutex::gmutex(bool initiallyOwned)
{
    if (initiallyOwned)
        handle.lock();
}

#if defined(MORVIK_LOCK_RANKS)
gmutex::gmutex(glockRank rank) : rank(static_cast<int32_t>(rank)) {}
#else
gmutex::gmutex(glockRank) {}
#endif

gmutex::~gmutex()
{
#if defined(__SANITIZE_THREAD__)
    // Only a free mutex: ending a held one is a fault of its own, left to be seen.
    if (handle.try_lock()) {
        handle.unlock();
        __tsan_mutex_destroy(&handle, 0);
    }
#endif
}

bool gmutex::lock(gtimeout timeout)
{
#if defined(MORVIK_LOCK_RANKS)
    if (rank == 0)
        return obtain(timeout);
    if (timeout.milliseconds != 0)
        glockRanks::checkTaking(static_cast<glockRank>(rank), this, true);
    if (!obtain(timeout))
        return false;
    glockRanks::noteTaken(static_cast<glockRank>(rank), this);
    return true;
#else
    return obtain(timeout);
#endif
}

bool gmutex::obtain(gtimeout timeout)
{
    try {
        if (timeout.isForever()) {
            handle.lock();
            return true;
        }
        if (timeout.milliseconds == 0)
            return handle.try_lock();
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer does not see a lock taken by pthread_mutex_clocklock (which
        // try_lock_for uses) and then reports its unlock: under it, try again until the bound.
        auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout.milliseconds);
        while (!handle.try_lock()) {
            if (std::chrono::steady_clock::now() >= bound)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
#else
        return handle.try_lock_for(std::chrono::milliseconds(timeout.milliseconds));
#endif
    } catch (const std::system_error&) {
        return false;
    }
}

void gmutex::release()
{
#if defined(MORVIK_LOCK_RANKS)
    if (rank != 0)
        glockRanks::noteReleased(this);
#endif
    handle.unlock();
}

gevent::gevent(bool createReset, bool autoReset) : signalled(!createReset), autoReset(autoReset) {}

// The standard mutexes end without telling ThreadSanitizer, which would then take the next
// mutex at the same address (events and requests live on stacks too) for the one that ended and
// report lock cycles that never were.
gevent::~gevent()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_mutex_destroy(&guard, 0);
#endif
}

bool gevent::wait(gtimeout timeout)
{
    // A user-interface thread that blocked here could deadlock against a worker that needs it
    // (a question through the bridge, a sent message); a poll does not block.
    if (timeout.milliseconds != 0)
        if (guiThread* ui = guiThread::ofCallingThread())
            return waitHandlingEvents(*ui, timeout);
    try {
        std::unique_lock<std::mutex> g(guard);
        auto isSignalled = [this] { return signalled; };
        bool got;
        if (timeout.isForever()) {
            changed.wait(g, isSignalled);
            got = true;
        } else {
            got = changed.wait_for(g, std::chrono::milliseconds(timeout.milliseconds), isSignalled);
        }
        if (got && autoReset)
            signalled = false;
        return got;
    } catch (const std::system_error&) {
        return false;
    }
}

bool gevent::take()
{
    std::lock_guard<std::mutex> g(guard);
    if (!signalled)
        return false;
    if (autoReset)
        signalled = false;
    return true;
}

bool gevent::waitHandlingEvents(guiThread& ui, gtimeout timeout)
{
    {
        std::lock_guard<std::mutex> g(guard);
        ++uiWaits;
    }
    bool got;
    if (timeout.isForever()) {
        got = ui.waitUntil([this] { return take(); }, -1);
    } else {
        // The user interface counts its waits in signed milliseconds; longer ones go in parts.
        uint32_t left = timeout.milliseconds;
        do {
            uint32_t part = std::min<uint32_t>(left, INT32_MAX);
            got = ui.waitUntil([this] { return take(); }, static_cast<int32_t>(part));
            left -= part;
        } while (!got && left > 0);
    }
    std::lock_guard<std::mutex> g(guard);
    --uiWaits;
    return got;
}

// One thread waiting in waitAny: each of its events pokes it when set, and the thread then
// tries to take the events in order.
struct gevent::watcher {
    std::mutex lock;
    std::condition_variable poked;
    bool pending = false;

    void poke()
    {
        std::lock_guard<std::mutex> g(lock);
        pending = true;
        poked.notify_one();
    }
};

int32_t gevent::waitAny(gevent* const* events, int32_t count, gtimeout timeout)
{
    auto takeFirst = [&]() -> int32_t {
        for (int32_t i = 0; i < count; ++i)
            if (events[i]->take())
                return i;
        return -1;
    };
    int32_t got = takeFirst();
    if (got >= 0 || timeout.milliseconds == 0)
        return got;
    if (guiThread* ui = guiThread::ofCallingThread()) {
        for (int32_t i = 0; i < count; ++i) {
            std::lock_guard<std::mutex> g(events[i]->guard);
            ++events[i]->uiWaits;
        }
        ui->waitUntil([&] { return (got = takeFirst()) >= 0; },
                      timeout.isForever() ? -1 : static_cast<int32_t>(std::min<uint32_t>(timeout.milliseconds, INT32_MAX)));
        for (int32_t i = 0; i < count; ++i) {
            std::lock_guard<std::mutex> g(events[i]->guard);
            --events[i]->uiWaits;
        }
        return got;
    }
    watcher self;
    // Watching before looking: a set between the look and the wait pokes the watcher.
    for (int32_t i = 0; i < count; ++i) {
        std::lock_guard<std::mutex> g(events[i]->guard);
        events[i]->watchers.push_back(&self);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout.isForever() ? 0 : timeout.milliseconds);
    for (;;) {
        got = takeFirst();
        if (got >= 0)
            break;
        std::unique_lock<std::mutex> g(self.lock);
        if (timeout.isForever()) {
            self.poked.wait(g, [&] { return self.pending; });
        } else if (!self.poked.wait_until(g, deadline, [&] { return self.pending; })) {
            g.unlock();
            got = takeFirst();
            break;
        }
        self.pending = false;
    }
    for (int32_t i = 0; i < count; ++i) {
        std::lock_guard<std::mutex> g(events[i]->guard);
        auto& w = events[i]->watchers;
        w.erase(std::find(w.begin(), w.end(), &self));
    }
    return got;
}

void gevent::set()
{
    bool wakeUi;
    {
        // Notified under the lock: a waiter that wakes may destroy the event at once, so
        // nothing of it is touched after the lock is left.
        std::lock_guard<std::mutex> g(guard);
        signalled = true;
        if (autoReset)
            changed.notify_one();
        else
            changed.notify_all();
        for (watcher* w : watchers)
            w->poke();
        wakeUi = uiWaits > 0;
    }
    if (wakeUi)
        guiThread::current().wake();
}

void gevent::reset()
{
    std::lock_guard<std::mutex> g(guard);
    signalled = false;
}

gmutexLock::gmutexLock(gmutex& mutex, gtimeout timeout) : mutex(mutex), locked(mutex.lock(timeout)) {}

gmutexLock::~gmutexLock()
{
    if (locked)
        mutex.release();
}
