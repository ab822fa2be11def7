#include "base/gsyncObjects.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

#include "platform/uithread.h"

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
