#include "platform/wholefile.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int readWholeFile(const std::string& path, std::string& out, size_t limit)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    out.clear();
    // A plain file's size refuses it before its bytes take memory and time.
    struct stat info;
    int error = ::fstat(fd, &info) != 0 ? errno : 0;
    if (error == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > limit)
        error = EFBIG;
    if (error != 0) {
        ::close(fd);
        return error;
    }
    char buffer[65536];
    while (out.size() <= limit) {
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

namespace {
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The path.new of a writer, opened and locked (flock, dropped by the death of its holder), and
// still at that name: a remover that took it between the open and the lock has unlinked it.
int openTemporary(const std::string& temporary, uint32_t permissions, int& fd)
{
    for (;;) {
        do
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(permissions));
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return errno;
        int rc;
        do
            rc = ::flock(fd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        struct stat opened, named;
        if (rc != 0 || ::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (::lstat(temporary.c_str(), &named) == 0 && sameFile(opened, named))
            return 0;
        ::close(fd);
    }
}
}

int replaceWholeFile(const std::string& path, const std::string& bytes, uint32_t permissions)
{
    std::string temporary = path + ".new";
    int fd;
    if (int error = openTemporary(temporary, permissions, fd); error != 0)
        return error;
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
    // Renamed while the lock is held: until then a remover leaves path.new alone.
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.c_str());
    // After fsync a failed close loses nothing; the file may already stand renamed.
    ::close(fd);
    return error;
}

int removeUnfinishedReplacement(const std::string& path)
{
    const std::string temporary = path + ".new";
    int fd;
    do
        fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ELOOP ? EPERM : errno;
    struct stat opened, named;
    int error = 0;
    if (::fstat(fd, &opened) != 0)
        error = errno;
    else if (!S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid())
        error = EPERM;
    // A writer at work holds the lock; one that died left it free.
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (::lstat(temporary.c_str(), &named) != 0 || !sameFile(opened, named))
        error = ENOENT; // renamed meanwhile by its writer
    else if (::unlink(temporary.c_str()) != 0)
        error = errno;
    ::close(fd);
    return error;
}

void removeUnfinishedReplacements(const std::string& folder, const std::string& ending)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string tail = ending + ".new";
    std::vector<std::string> found;
    while (const struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            found.push_back(folder + "/" + name.substr(0, name.size() - 4));
    }
    ::closedir(dir);
    for (const std::string& path : found)
        removeUnfinishedReplacement(path);
}

int moveFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno; }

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
