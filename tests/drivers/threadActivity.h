#pragma once
// What one thread of the process cost between two moments: its CPU time and how often it went
// to sleep of its own accord (each wake-up of a timed wait is one such sleep). The thread makes
// its own reading point with markThread(); any thread may then read it. A probed request marks
// the thread that sends it, the port thread.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

#include "testPortRequest.h"

struct threadActivity {
    int64_t cpuNanoseconds = 0;
    int64_t voluntarySwitches = 0;

    threadActivity operator-(const threadActivity& earlier) const
    {
        return {cpuNanoseconds - earlier.cpuNanoseconds, voluntarySwitches - earlier.voluntarySwitches};
    }
};

class threadProbe {
public:
    // On the thread to watch; the first call wins.
    void markThread()
    {
        bool expected = false;
        if (!claimed.compare_exchange_strong(expected, true))
            return;
        id = gettid();
        if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
            return;
        marked = true;
    }
    bool isMarked() const { return marked; }

    // While the thread lives.
    threadActivity read() const
    {
        threadActivity a;
        timespec t{};
        if (clock_gettime(clock, &t) == 0)
            a.cpuNanoseconds = int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
        std::ifstream status("/proc/self/task/" + std::to_string(id) + "/status");
        const std::string key = "voluntary_ctxt_switches:";
        for (std::string line; std::getline(status, line);)
            if (line.compare(0, key.size(), key) == 0)
                a.voluntarySwitches = std::stoll(line.substr(key.size()));
        return a;
    }

private:
    std::atomic<bool> claimed{false};
    std::atomic<bool> marked{false};
    pid_t id = 0;
    clockid_t clock{};
};

// Marks the thread that sends it: the port thread.
class probedRequest : public testPortRequest {
public:
    using testPortRequest::testPortRequest;
    const gframeList& frames() override
    {
        probe.markThread();
        return testPortRequest::frames();
    }
    threadProbe probe;
};
