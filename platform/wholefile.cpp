#include "platform/wholefile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int readWholeFile(const std::string& path, std::string& out)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    out.clear();
    char buffer[4096];
    int error = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return error;
}

int replaceWholeFile(const std::string& path, const std::string& bytes, uint32_t permissions)
{
    std::string temporary = path + ".new";
    int fd;
    do
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(permissions));
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!error && ::fchmod(fd, static_cast<mode_t>(permissions)) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

int moveFile(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int keepToOwner(const std::string& path, bool& narrowed)
{
    // By its name, never through a descriptor of its own: closing one would drop the record
    // locks that SQLite holds on the settings database in this process.
    narrowed = false;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EPERM;
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return 0;
    if (::chmod(path.c_str(), info.st_mode & S_IRWXU) != 0)
        return errno;
    narrowed = true;
    return 0;
}
