#pragma once
// A full disk for this process's files: while it lives, a write past the size given fails as on
// a full disk ("le disque est plein"), without the signal that would end the process. It holds
// every file of the process, so its life spans only the writes meant to fail.
#include <csignal>
#include <cstdint>

#include <sys/resource.h>

class fileSizeCeiling {
public:
    explicit fileSizeCeiling(uint64_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit ceiling = saved;
        ceiling.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &ceiling);
    }
    ~fileSizeCeiling()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    fileSizeCeiling(const fileSizeCeiling&) = delete;
    fileSizeCeiling& operator=(const fileSizeCeiling&) = delete;

private:
    rlimit saved{};
    void (*previous)(int) = SIG_DFL;
};
