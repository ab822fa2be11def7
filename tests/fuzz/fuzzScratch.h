#pragma once
// A scratch file for targets whose reader takes a file: rewritten for every input, so it lies
// in memory where the system offers it, and removed when the fuzzer exits.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

inline std::string fuzzScratchFile(const char* target)
{
    static std::string made;
    std::string name = std::string("/dev/shm/fuzz_") + target + "-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) {
        name = std::string("/tmp/fuzz_") + target + "-XXXXXX";
        fd = mkstemp(name.data());
    }
    if (fd < 0)
        abort();
    close(fd);
    // One file per target process.
    made = name;
    atexit([] { unlink(made.c_str()); });
    return name;
}
