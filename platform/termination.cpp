#include "platform/termination.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {
constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int watchedCount = sizeof watched / sizeof watched[0];

// The handler may only write to the pipe; everything else happens on the watcher's thread.
int pipeFds[2] = {-1, -1};
std::atomic<int> received[watchedCount];
struct sigaction former[watchedCount];

std::mutex lock;
std::thread watcher;
std::function<void(int)> handler;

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

void watch()
{
    for (;;) {
        unsigned char byte = 0;
        ssize_t n = ::read(pipeFds[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero byte is stopWatchingTerminationSignals asking the watcher to end.
        if (n <= 0 || byte == 0)
            return;
        handler(byte);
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
    watcher = std::thread(watch);
    struct sigaction action{};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < watchedCount; ++i)
        ::sigaction(watched[i], &action, &former[i]);
    return true;
}

void stopWatchingTerminationSignals()
{
    std::lock_guard<std::mutex> guard(lock);
    if (!watcher.joinable())
        return;
    for (int i = 0; i < watchedCount; ++i)
        ::sigaction(watched[i], &former[i], nullptr);
    unsigned char stop = 0;
    while (::write(pipeFds[1], &stop, 1) < 0 && errno == EINTR) {
    }
    watcher.join();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
    handler = nullptr;
}
