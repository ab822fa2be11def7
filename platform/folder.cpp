/*
 * Picks folders from environment variables with fixed fallbacks, and creates or tests paths. The
 * choosing functions only build a name without checking that it exists, so the caller creates or
 * tests it. Paths reach the system unconverted.
 */
#include "platform/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string userCacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache)
        return cache;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.cache";
    return "/tmp/cache-" + std::to_string(::getuid());
}

// Recurses up to the nearest existing parent: with only /a present, /a/b/c makes /a/b, then
// /a/b/c. Folders already there keep their mode.
bool makePrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makePrivateFolder(path.substr(0, slash)))
        return false;
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    // Another process may have made it meanwhile.
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isWritableFolder(const std::string& path)
{
    struct stat info;
    // Adding an entry to a folder needs search permission as well as write permission.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool isReadableFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool isRunnableFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string consoleDataFolder()
{
    const char* data = std::getenv("MORVIK_DATA_DIR");
    if (data && *data)
        return data;
    char program[4096];
    const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (n <= 0)
        return "/usr/share/morvik";
    std::string path(program, static_cast<size_t>(n));
    // .../bin/morvik becomes .../share/morvik.
    for (int up = 0; up < 2; ++up) {
        const size_t slash = path.rfind('/');
        // /opt/morvik/bin/morvik shrinks to /opt/morvik/bin, then /opt/morvik. /bin/morvik leaves
        // nothing, which gives /share/morvik.
        path.resize(slash == std::string::npos ? 0 : slash);
    }
    return path + "/share/morvik";
}
