/*
 * Independent queries to the system that share no state. Output counts only when the call returns
 * true: randomBytes and machineIdentityPrefix may have written part of theirs before failing.
 */
#include "platform/machine.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "platform/wholefile.h"

namespace {
constexpr uint64_t unixEpochIn1601 = 116444736000000000ull;
constexpr long fatMagic = 0x4d44; // MSDOS_SUPER_MAGIC
}

bool randomBytes(void* buffer, size_t count)
{
    size_t got = 0;
    while (got < count) {
        // getrandom may give fewer bytes than asked, so each turn continues after those already in
        // the buffer.
        ssize_t n = ::getrandom(static_cast<char*>(buffer) + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool machineIdentityPrefix(uint8_t out[4])
{
    std::string id;
    if (readWholeFile("/etc/machine-id", id) != 0 || id.size() < 8)
        return false;
    for (int i = 0; i < 4; ++i) {
        unsigned int byte = 0;
        char pair[3] = {id[static_cast<size_t>(2 * i)], id[static_cast<size_t>(2 * i + 1)], 0};
        if (std::sscanf(pair, "%2x", &byte) != 1)
            return false;
        out[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

bool folderBirthTime(const std::string& path, uint64_t& fileTime, bool& onFat)
{
    struct statx sx {};
    // statx can succeed on a file system that keeps no birth time; only the mask tells.
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return false;
    // Born 1 second and 500 ns after 1970 began, a folder gets the epoch plus 10,000,005.
    fileTime = unixEpochIn1601 + static_cast<uint64_t>(sx.stx_btime.tv_sec) * 10000000ull + sx.stx_btime.tv_nsec / 100;
    struct statfs fs {};
    // A failed statfs reads as not FAT; the birth time still stands.
    onFat = ::statfs(path.c_str(), &fs) == 0 && fs.f_type == fatMagic;
    return true;
}
