#include "base/gsyncObjects.h"

#include <chrono>
#include <system_error>

gmutex::gmutex(bool initiallyOwned)
{
    if (initiallyOwned)
        handle.lock();
}

bool gmutex::lock(gtimeout timeout)
{
    try {
        if (timeout.isForever()) {
            handle.lock();
            return true;
        }
        if (timeout.milliseconds == 0)
            return handle.try_lock();
        return handle.try_lock_for(std::chrono::milliseconds(timeout.milliseconds));
    } catch (const std::system_error&) {
        return false;
    }
}

void gmutex::release()
{
    handle.unlock();
}

gevent::gevent(bool createReset, bool autoReset) : signalled(!createReset), autoReset(autoReset) {}

bool gevent::wait(gtimeout timeout)
{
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

void gevent::set()
{
    // Notified under the lock: a waiter that wakes may destroy the event at once.
    std::lock_guard<std::mutex> g(guard);
    signalled = true;
    if (autoReset)
        changed.notify_one();
    else
        changed.notify_all();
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
