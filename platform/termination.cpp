#include "platform/termination.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"

namespace {
constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int watchedCount = sizeof watched / sizeof watched[0];

// The handler may only write to the pipe; everything else happens on the watcher's thread.
int pipeFds[2] = {-1, -1};
std::atomic<int> received[watchedCount];
struct sigaction former[watchedCount];

// Bytes of the pipe that are no signal: the watcher ends, or keeps its deadline to the exit.
constexpr unsigned char stopByte = 0;
constexpr unsigned char keepDeadlineByte = 0xFF;

std::mutex lock;
std::thread watcher;
std::function<void(int)> handler;
std::function<void(int)> overdue;
bool withDeadline = false;
std::atomic<uint32_t> grace{0};
// The signal that started the deadline; 0 while none came. Set before the handler runs, so that
// the orderly end that the handler asks for finds it.
std::atomic<int> deadlineSignal{0};
// The status a deadline kept to the exit ends the process with: the orderly end's.
std::atomic<int> keptExitStatus{0};

sigset_t watchedSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : watched)
        sigaddset(&set, signal);
    return set;
}

// Whether the calling thread takes the watched signals (it does unless they are held back).
void takeWatchedSignals(bool take)
{
    const sigset_t set = watchedSet();
    pthread_sigmask(take ? SIG_UNBLOCK : SIG_BLOCK, &set, nullptr);
}

// The thread that takes the signals for a program whose other threads hold them back. It waits
// in nothing a signal could cut short, with or without a watcher: without one, a signal's own
// action ends the program at once, as in the start-up before the watching begins.
std::atomic<bool> takerStarted{false};

void takeSignalsForever(std::promise<void> taking)
{
    takeWatchedSignals(true);
    taking.set_value();
    for (;;)
        ::poll(nullptr, 0, -1);
}

int indexOf(int signal)
{
    for (int i = 0; i < watchedCount; ++i)
        if (watched[i] == signal)
            return i;
    return -1;
}

void onTerminationSignal(int signal)
{
    int savedErrno = errno;
    int i = indexOf(signal);
    if (i >= 0 && received[i].fetch_add(1) > 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    } else {
        unsigned char byte = static_cast<unsigned char>(signal);
        ssize_t ignored = ::write(pipeFds[1], &byte, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

// What the overdue action finished, shared with its thread, which may outlive the wait for it.
struct overdueRun {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// The end the orderly one did not reach: the overdue action is given its bound, then the
// signal's default action ends the process; _exit only if even that was held off.
[[noreturn]] void endOverdue(int signal, const std::function<void(int)>& action)
{
    if (action) {
        auto run = std::make_shared<overdueRun>();
        try {
            std::thread([run, action, signal] {
                action(signal);
                std::lock_guard<std::mutex> hold(run->mutex);
                run->finished = true;
                run->done.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            // Without a thread the action could hold the end: the end comes without it.
            run->finished = true;
        }
        const uint32_t start = getTickCount();
        std::unique_lock<std::mutex> hold(run->mutex);
        for (uint32_t passed = 0; !run->finished && passed < gterminationDeadline::overdueBoundMs;
             passed = getTickCount() - start) {
            const uint32_t step = std::min(gterminationDeadline::overdueBoundMs - passed, gclock::current().longestBlindWait());
            run->done.wait_for(hold, std::chrono::milliseconds(step));
        }
    }
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    _exit(128 + signal);
}

// Runs on its own copies of the actions and of the pipe's end: a watcher kept to the exit
// outlives the globals.
void watch(int readFd, bool deadline, std::function<void(int)> onSignal, std::function<void(int)> onOverdue)
{
    int first = 0;        // the signal that started the deadline; 0 while none came
    uint32_t since = 0;   // its tick
    uint32_t allowed = 0; // the grace it was given
    bool kept = false;    // the orderly end is done; only the deadline is left
    for (;;) {
        int timeout = -1;
        if (first) {
            const uint32_t passed = getTickCount() - since;
            // Past the orderly end the work left is teardown: cutting it loses nothing, and the
            // process ends as that end would have ended it, not as a signal killed it.
            if (passed >= allowed && kept)
                _exit(keptExitStatus.load());
            if (passed >= allowed)
                endOverdue(first, onOverdue);
            timeout = static_cast<int>(std::min<uint32_t>({allowed - passed, gclock::current().longestBlindWait(), INT32_MAX}));
        }
        pollfd readable{readFd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
        unsigned char byte = 0;
        ssize_t n = ::read(readFd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == stopByte)
            return;
        if (byte == keepDeadlineByte) {
            // No signal comes any more and the journal is closed: only the deadline is left.
            onSignal = nullptr;
            onOverdue = nullptr;
            if (!first)
                return;
            kept = true;
            continue;
        }
        if (deadline && !first) {
            first = byte;
            since = getTickCount();
            allowed = grace.load();
            deadlineSignal = first;
        }
        onSignal(byte);
    }
}
}

bool watchTerminationSignals(std::function<void(int signal)> onSignal)
{
    std::lock_guard<std::mutex> guard(lock);
    if (watcher.joinable() || ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    handler = std::move(onSignal);
    for (auto& count : received)
        count = 0;
    deadlineSignal = 0;
    try {
        watcher = std::thread(watch, pipeFds[0], withDeadline, handler, overdue);
    } catch (const std::system_error&) {
        // The signals keep their default action: they end the program at once.
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        pipeFds[0] = pipeFds[1] = -1;
        handler = nullptr;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < watchedCount; ++i)
        ::sigaction(watched[i], &action, &former[i]);
    return true;
}

bool watchTerminationSignals(std::function<void(int signal)> onSignal, gterminationDeadline deadline)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (watcher.joinable())
            return false;
        // Set before the watcher starts, which reads them without the lock.
        overdue = std::move(deadline.onOverdue);
        grace = deadline.graceMs;
        withDeadline = true;
    }
    if (watchTerminationSignals(std::move(onSignal)))
        return true;
    std::lock_guard<std::mutex> guard(lock);
    overdue = nullptr;
    withDeadline = false;
    return false;
}

bool terminationSignalled()
{
    for (const auto& count : received)
        if (count.load() > 0)
            return true;
    return false;
}

void setTerminationGrace(uint32_t graceMs) { grace = graceMs; }

void holdTerminationSignalsForTheirThread()
{
    if (!takerStarted.exchange(true)) {
        std::promise<void> taking;
        std::future<void> taken = taking.get_future();
        try {
            std::thread(takeSignalsForever, std::move(taking)).detach();
        } catch (const std::system_error&) {
            // Without it the signals go on reaching every thread: a program deaf to them is worse.
            takerStarted = false;
            return;
        }
        // A new thread starts with every signal held back: one sent meanwhile would wait for it.
        taken.wait();
    }
    takeWatchedSignals(false);
}

void startWithNoSignalHeld(posix_spawnattr_t& attributes, short flags)
{
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t byDefault = watchedSet();
    sigaddset(&byDefault, SIGQUIT);
    sigaddset(&byDefault, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &byDefault);
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
}

namespace {
// With the lock held and a watcher running.
void endWatching(unsigned char byte)
{
    for (int i = 0; i < watchedCount; ++i)
        ::sigaction(watched[i], &former[i], nullptr);
    while (::write(pipeFds[1], &byte, 1) < 0 && errno == EINTR) {
    }
    if (byte == keepDeadlineByte) {
        // The watcher and its pipe stay to the process's end; nothing waits for them.
        watcher.detach();
    } else {
        watcher.join();
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
    }
    pipeFds[0] = pipeFds[1] = -1;
    handler = nullptr;
    overdue = nullptr;
    withDeadline = false;
}
}

void stopWatchingTerminationSignals()
{
    std::lock_guard<std::mutex> guard(lock);
    if (watcher.joinable())
        endWatching(stopByte);
    for (auto& count : received)
        count = 0;
}

void keepTerminationDeadlineToExit(int exitStatus)
{
    std::lock_guard<std::mutex> guard(lock);
    keptExitStatus = exitStatus;
    if (watcher.joinable())
        endWatching(withDeadline && deadlineSignal != 0 ? keepDeadlineByte : stopByte);
}
