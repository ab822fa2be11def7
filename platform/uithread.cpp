/*
 * Keeps the installed guiThread and falls back on noUi, which runs work on the calling thread,
 * while none is installed. gpolledWait does the waiting for that fallback. gcallCancel carries a
 * one-time cancel to the calls that wait on it, through wakers they register and forget.
 */
#include "platform/uithread.h"

#include <algorithm>
#include <atomic>
#include <chrono>

void gcallCancel::cancel()
{
    // The wakers run from a copy with the lock released, since one that calls isCancelled() or
    // forget() would otherwise block on the lock its own thread holds.
    std::vector<std::function<void()>> toWake;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (cancelled)
            return;
        cancelled = true;
        for (auto& w : wakers)
            toWake.push_back(w.second);
    }
    for (auto& w : toWake)
        w();
}

bool gcallCancel::isCancelled() const
{
    std::lock_guard<std::mutex> hold(lock);
    return cancelled;
}

int32_t gcallCancel::onCancel(std::function<void()> wake)
{
    std::unique_lock<std::mutex> hold(lock);
    int32_t ticket = nextTicket++;
    // Too late for cancel() to run it, so it runs here; its ticket is not in the list, and
    // forgetting it does nothing.
    if (cancelled) {
        hold.unlock();
        wake();
        return ticket;
    }
    wakers.emplace_back(ticket, std::move(wake));
    return ticket;
}

void gcallCancel::forget(int32_t ticket)
{
    std::lock_guard<std::mutex> hold(lock);
    wakers.erase(std::remove_if(wakers.begin(), wakers.end(), [ticket](const auto& w) { return w.first == ticket; }),
                 wakers.end());
}

// done() runs with the lock held, so it must not call wake() on the same object. With a time-out
// of 25 ms it is asked at about 0, 10, 20 and 25 ms if nothing wakes the wait.
bool gpolledWait::waitUntil(const std::function<bool()>& done, int32_t timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> hold(lock);
    while (!done()) {
        // done() may depend on state nobody wakes us for, so look again now and then.
        auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        if (timeoutMs >= 0) {
            if (std::chrono::steady_clock::now() >= until)
                return done();
            next = std::min(next, until);
        }
        woken.wait_until(hold, next);
    }
    return true;
}

void gpolledWait::wake()
{
    std::lock_guard<std::mutex> hold(lock);
    woken.notify_all();
}

namespace {
// Without a user interface every thread may do its own work.
class noUiThread : public guiThread {
public:
    bool isUiThread() override { return true; }
    bool call(std::function<void()> work, gcallCancel* cancel) override
    {
        if (cancel && cancel->isCancelled())
            return false;
        work();
        return true;
    }
    bool post(std::function<void()> work) override
    {
        work();
        return true;
    }
    bool waitUntil(const std::function<bool()>& done, int32_t timeoutMs) override { return waits.waitUntil(done, timeoutMs); }
    void wake() override { waits.wake(); }

private:
    gpolledWait waits;
};

noUiThread noUi;
std::atomic<guiThread*> installed{nullptr};
}

guiThread& guiThread::current()
{
    guiThread* t = installed.load(std::memory_order_acquire);
    return t ? *t : noUi;
}

// Null for the fallback: noUi calls every thread the user-interface thread, but has no events to
// handle.
guiThread* guiThread::ofCallingThread()
{
    guiThread* t = installed.load(std::memory_order_acquire);
    return t && t->isUiThread() ? t : nullptr;
}

// Null brings the fallback back. The former pointer is returned, and neither is owned here.
guiThread* guiThread::install(guiThread* thread) { return installed.exchange(thread, std::memory_order_acq_rel); }
