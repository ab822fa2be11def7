#pragma once
// The user-interface thread seen from other threads: run work there and wait for it (the
// bridge), and wait on the user-interface thread without blocking it. The user-interface
// layer installs the implementation; without it there is no other thread to hand work to,
// so calls run on the calling thread.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

// Lets another thread give up a bridge call: once cancelled, calls waiting on it return.
class gcallCancel {
public:
    void cancel();
    bool isCancelled() const;

    // Runs wake when the cancel fires (at once when it has fired); forget with the number
    // returned, before wake's captures go away.
    int32_t onCancel(std::function<void()> wake);
    void forget(int32_t ticket);

private:
    mutable std::mutex lock;
    bool cancelled = false;
    int32_t nextTicket = 1;
    std::vector<std::pair<int32_t, std::function<void()>>> wakers;
};

// A wait for a condition that nobody need signal: it looks again when woken and every few
// milliseconds. Threads that handle no events wait with it.
class gpolledWait {
public:
    // As guiThread::waitUntil, without handling events.
    bool waitUntil(const std::function<bool()>& done, int32_t timeoutMs);
    void wake();

private:
    std::mutex lock;
    std::condition_variable woken;
};

class guiThread {
public:
    virtual ~guiThread() = default;
    virtual bool isUiThread() = 0;
    // Runs the work on the user-interface thread and returns true once it has run; on that
    // thread it runs at once. Returns false without waiting further when the cancel fires
    // first; the work may still run later, so it must own everything it uses. An exception
    // of the work is thrown again on the calling thread.
    virtual bool call(std::function<void()> work, gcallCancel* cancel) = 0;
    // Queues the work for the user-interface thread and returns at once, on that thread too:
    // it runs once the thread comes back to its events. False when nothing will run it (the
    // layer stopped), the work then dropped. Without a user interface it runs at once.
    virtual bool post(std::function<void()> work) = 0;
    // Waits until done() holds or the time-out passes (-1: no time-out); on the
    // user-interface thread the events are handled meanwhile, so a worker that calls the
    // bridge or sends a message during the wait is served. Returns done(); done() is not
    // asked again once it has answered true, so it may take what it waited for.
    virtual bool waitUntil(const std::function<bool()>& done, int32_t timeoutMs) = 0;
    // Makes a running waitUntil look at its condition again; any thread.
    virtual void wake() = 0;

    static guiThread& current();
    static guiThread* install(guiThread* thread);
    // The installed user interface when the calling thread is its user-interface thread,
    // else null. Every wait made there goes through its waitUntil, so that the thread keeps
    // handling events and no worker that needs it can deadlock against the wait.
    static guiThread* ofCallingThread();
};

inline bool isUiThread() { return guiThread::current().isUiThread(); }

// Runs the work on the user-interface thread and returns its result; nothing when the
// cancel fired first.
template <class F>
auto askUiThread(F work, gcallCancel* cancel = nullptr) -> std::optional<decltype(work())>
{
    using result = decltype(work());
    static_assert(!std::is_void_v<result>, "work without a result goes to guiThread::call");
    auto answer = std::make_shared<std::optional<result>>();
    bool ran = guiThread::current().call([answer, work = std::move(work)]() mutable { answer->emplace(work()); }, cancel);
    if (!ran)
        return std::nullopt;
    return std::move(*answer);
}
