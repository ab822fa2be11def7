#include "platform/thread.h"

#include "platform/messagequeue.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {
std::atomic<int> refusedStarts{0};
std::mutex atRefusalLock;
std::function<void()> atRefusal;

// When the calling thread began, on the boot-time clock in 100 ns; 0 until known.
thread_local int64_t threadBegan = 0;

int64_t bootTimeNow()
{
    timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

// The nice value of the process's main thread, which sets what "normal" means.
int processNice()
{
    errno = 0;
    int n = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return errno ? 0 : n;
}

int threadNice()
{
    errno = 0;
    int n = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno ? processNice() : n;
}

void setCurrentThreadPriority(threadPriority priority)
{
    int nice = processNice();
    if (priority == threadPriority::belowNormal && nice < 19)
        ++nice;
    // A priority that cannot be set leaves the thread at the one it inherited: it still runs.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

// Built first on each thread the layer starts, so destroyed after every other thread-local
// object of that thread.
struct exitHooks {
    bool layerThread = false;
    std::vector<std::function<void()>> hooks;
    ~exitHooks()
    {
        for (auto& h : hooks)
            h();
    }
};
thread_local exitHooks threadExit;

// Threads the layer did not start: their start time from the system, in clock ticks since boot.
int64_t systemThreadStart()
{
    FILE* f = std::fopen("/proc/thread-self/stat", "r");
    if (!f)
        return 0;
    char buffer[1024];
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    const char* p = std::strrchr(buffer, ')');
    if (!p)
        return 0;
    // After the command name come the fields from the third on; the start time is the 22nd.
    ++p;
    for (int field = 3; field < 22; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    long long ticks = 0;
    if (std::sscanf(p, " %lld", &ticks) != 1)
        return 0;
    long perSecond = sysconf(_SC_CLK_TCK);
    if (perSecond <= 0)
        return 0;
    return static_cast<int64_t>(ticks) * 10000000 / perSecond;
}
}

bool startThread(std::function<void()> body, threadPriority priority, bool withMessageQueue)
{
    int refused = refusedStarts.load();
    while (refused > 0) {
        if (refusedStarts.compare_exchange_weak(refused, refused - 1)) {
            std::function<void()> told;
            {
                std::lock_guard<std::mutex> hold(atRefusalLock);
                told = atRefusal;
            }
            if (told)
                told();
            return false;
        }
    }
    try {
        std::thread t([body = std::move(body), priority, withMessageQueue]() {
            threadExit.layerThread = true;
            threadBegan = bootTimeNow();
            setCurrentThreadPriority(priority);
            if (withMessageQueue)
                threadMessageQueue::installForCurrentThread();
            struct closer {
                bool queue;
                ~closer()
                {
                    if (queue)
                        threadMessageQueue::closeForCurrentThread();
                }
            } close{withMessageQueue};
            body();
        });
        t.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool runAtThreadExit(std::function<void()> last)
{
    if (!threadExit.layerThread)
        return false;
    threadExit.hooks.push_back(std::move(last));
    return true;
}

threadPriority currentThreadPriority()
{
    return threadNice() > processNice() ? threadPriority::belowNormal : threadPriority::normal;
}

int64_t currentThreadCpuTime()
{
    timespec ts;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0)
        return 0;
    return static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

int64_t currentThreadAge()
{
    if (threadBegan == 0)
        threadBegan = systemThreadStart();
    if (threadBegan == 0)
        return 0;
    int64_t age = bootTimeNow() - threadBegan;
    return age > 0 ? age : 0;
}

void failNextThreadStarts(int count, std::function<void()> whenRefused)
{
    {
        std::lock_guard<std::mutex> hold(atRefusalLock);
        atRefusal = std::move(whenRefused);
    }
    refusedStarts.store(count > 0 ? count : 0);
}

uint64_t systemThreadLimit()
{
    uint64_t limit = 0;
    rlimit tasks{};
    if (getrlimit(RLIMIT_NPROC, &tasks) == 0 && tasks.rlim_cur != RLIM_INFINITY)
        limit = tasks.rlim_cur;
    rlimit space{}, stack{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        // A thread's stack is the stack limit's size, the C library's 8 MB when that is unbounded.
        constexpr uint64_t unboundedStack = uint64_t{8} << 20;
        uint64_t stackBytes = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur > 0
                                  ? stack.rlim_cur
                                  : unboundedStack;
        const uint64_t byStacks = space.rlim_cur / stackBytes;
        if (limit == 0 || byStacks < limit)
            limit = byStacks;
    }
    return limit;
}
