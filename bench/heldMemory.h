#pragma once
// What a benchmark's process holds from the system: its resident size, and what its heap took
// (arenas and mapped blocks), for figures of memory kept before and after.
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

struct heldMemory {
    int64_t resident = 0;
    int64_t heap = 0;

    static heldMemory now()
    {
        heldMemory h;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            long size = 0, resident = 0;
            if (std::fscanf(f, "%ld %ld", &size, &resident) == 2)
                h.resident = static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
            std::fclose(f);
        }
        const struct mallinfo2 info = mallinfo2();
        h.heap = static_cast<int64_t>(info.arena + info.hblkhd);
        return h;
    }
};

inline double megabytes(int64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }
