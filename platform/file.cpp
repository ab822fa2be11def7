/*
 * Wraps one POSIX descriptor: open() obtains and locks it, the other operations use it, and
 * close() or the destructor gives it up. Outside that span fd is -1, and reads, writes and seeks
 * fail with invalidFile. Failures go through fail() or failErrno(), which record a coarse cause
 * and return false; a later success of a read or write does not clear it, so cause() means
 * something only right after a failure. The flock lock belongs to the open descriptor and goes
 * when that is closed. Names are converted to UTF-8 just before the system call that needs them.
 */
#include "platform/file.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/errortext.h"
#include "platform/textcodec.h"

// Several numbers fold into one cause, so the exact error cannot be recovered from the result;
// failErrno() keeps the number beside it for that reason.
fileCause fileCauseFromErrno(int error)
{
    switch (error) {
    case 0: return fileCause::none;
    case ENOENT: return fileCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EFAULT: return fileCause::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return fileCause::accessDenied;
    case EMFILE:
    case ENFILE: return fileCause::tooManyOpenFiles;
    case EIO:
    case ENXIO:
    case ENODEV: return fileCause::hardIO;
    // The same number as EAGAIN on Linux, so any operation that reports EAGAIN also comes out as a
    // sharing violation.
    case EWOULDBLOCK:
    case ETXTBSY: return fileCause::sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return fileCause::diskFull;
    case ESPIPE:
    case EOVERFLOW: return fileCause::badSeek;
    case EBADF: return fileCause::invalidFile;
    default: return fileCause::generic;
    }
}

// A failed close goes unnoticed here. A caller that must know whether its data went out calls
// close() first, which leaves fd at -1 so that nothing is closed twice.
platformFile::~platformFile()
{
    if (fd >= 0)
        ::close(fd);
}

// The constant false lets callers write "return fail(...)". It also clears lastError, so a system
// number has to be stored after this call, as failErrno() does.
bool platformFile::fail(fileCause c)
{
    lastCause = c;
    lastError = 0;
    return false;
}

bool platformFile::failErrno(int error)
{
    fail(fileCauseFromErrno(error));
    lastError = error;
    return false;
}

std::string openFailureReason(const std::string& path, int error)
{
    if (error == 0)
        return {};
    // The system gives ENOENT both for an absent name and for a link whose target is absent. lstat
    // looks at the link itself and so tells the two apart.
    if (error == ENOENT) {
        const std::string name = cp1252ToUtf8(path);
        struct stat link;
        char target[PATH_MAX + 1];
        if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // readlink writes no terminating zero, so the text is built from the length it
            // returns.
            const ssize_t n = ::readlink(name.c_str(), target, PATH_MAX);
            if (n > 0)
                return "lien symbolique vers " + std::string(target, static_cast<size_t>(n)) + ", qui n'existe pas";
            return "lien symbolique vers un fichier qui n'existe pas";
        }
    }
    return systemErrorText(error);
}

bool platformFile::isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(cp1252ToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Works on the text alone, so the path need not exist. From /home/u, "../x//y/." becomes
// /home/x/y. Since links are not resolved, /a/link/.. gives /a even when link leads elsewhere.
std::string platformFile::absolutePath(const std::string& given)
{
    std::string whole;
    if (given.empty() || given[0] != '/') {
        std::vector<char> buffer(PATH_MAX + 1);
        if (getcwd(buffer.data(), buffer.size()))
            whole = utf8ToCp1252(buffer.data());
        whole += '/';
    }
    whole += given;

    std::vector<std::string> parts;
    size_t i = 0;
    // Taking the last part moves i past the end: for "/a", of size 2, the passes start at 0 and 1,
    // then i is 3. A trailing slash only adds an empty part, which is dropped.
    while (i <= whole.size()) {
        size_t slash = whole.find('/', i);
        if (slash == std::string::npos)
            slash = whole.size();
        std::string part = whole.substr(i, slash - i);
        if (part == "..") {
            // Above the root there is nothing to remove, so /../a gives /a.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string platformFile::fileName() const
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void platformFile::removeOwnFiles(const std::string& folder, const std::function<bool(const std::string&)>& isLeftover)
{
    // Each name is looked at and removed relative to the folder's own handle, without following
    // a link: a name swapped meanwhile for a link loses that link, never what it points to.
    DIR* dir = opendir(cp1252ToUtf8(folder).c_str());
    if (!dir)
        return;
    // This handle belongs to dir and is closed by closedir(), so it must not be closed separately.
    int folderHandle = dirfd(dir);
    uid_t me = geteuid();
    while (const dirent* entry = readdir(dir)) {
        std::string name = utf8ToCp1252(entry->d_name);
        // A name on disk may hold characters that Windows-1252 lacks. If it does not survive the
        // round trip, isLeftover would judge another name than the one removed, so it is skipped.
        if (cp1252ToUtf8(name) != entry->d_name || !isLeftover(name))
            continue;
        struct stat info;
        if (fstatat(folderHandle, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) && info.st_uid == me && info.st_nlink == 1)
            unlinkat(folderHandle, entry->d_name, 0);
    }
    closedir(dir);
}

namespace {
fileKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return fileKind::regular;
    if (S_ISDIR(mode))
        return fileKind::folder;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return fileKind::device;
    if (S_ISFIFO(mode))
        return fileKind::pipe;
    return fileKind::other;
}
}

// stat does not open the path, so asking about a named pipe cannot hang.
fileKind platformFile::kindOf(const std::string& path)
{
    struct stat info;
    if (::stat(cp1252ToUtf8(path).c_str(), &info) != 0)
        return fileKind::missing;
    return kindOfMode(info.st_mode);
}

// Looks at the descriptor, not the name, so the answer stays right after a rename. Unlike the
// other operations it leaves cause() untouched.
fileKind platformFile::kind()
{
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
        return fileKind::missing;
    return kindOfMode(info.st_mode);
}

// fd and path are set only after every check has passed, so a failed open leaves the object closed
// and ready for another try.
bool platformFile::open(const char* name, fileOpenMode mode, uint32_t permissions)
{
    if (fd >= 0)
        return fail(fileCause::generic);
    if (!name || !*name)
        return fail(fileCause::badPath);
    std::string systemName = cp1252ToUtf8(name);

    // Opened without blocking so that a pipe or a device without a peer cannot hang the open.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // The three writing modes take the exclusive lock, which shuts out readers too; read takes a
    // shared one, so several readers can coexist.
    int lock = LOCK_EX;
    switch (mode) {
    case fileOpenMode::read:
        flags |= O_RDONLY;
        lock = LOCK_SH;
        break;
    case fileOpenMode::write: flags |= O_WRONLY | O_CREAT; break;
    case fileOpenMode::readWrite: flags |= O_RDWR | O_CREAT; break;
    case fileOpenMode::createNew:
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        permissions = 0600;
        break;
    }
    int handle = ::open(systemName.c_str(), flags, static_cast<mode_t>(permissions & 07777));
    if (handle < 0) {
        // Saved at once, because the stat below may change errno.
        int error = errno;
        // A missing folder makes the path itself wrong, not only the file absent.
        if (error == ENOENT) {
            size_t slash = systemName.rfind('/');
            // The folder part of the name: "a/b" gives "a", "/x" gives "/", and a bare "x" gives
            // the current folder.
            std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : systemName.substr(0, slash);
            struct stat folderInfo;
            // For data/log.txt, a missing data folder gives badPath, while an existing one leads
            // to fileNotFound below. systemError() is ENOENT in both cases.
            if (stat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) {
                fail(fileCause::badPath);
                lastError = error;
                return false;
            }
        }
        return failErrno(error);
    }

    struct stat info;
    if (fstat(handle, &info) != 0) {
        int error = errno;
        ::close(handle);
        return failErrno(error);
    }
    // The system lets a folder be opened for reading, so it is refused here, with the same cause
    // that EISDIR gives when opening one for writing.
    if (S_ISDIR(info.st_mode)) {
        ::close(handle);
        return fail(fileCause::accessDenied);
    }
    // Another open of the console that the sharing rules exclude. File systems without locks
    // open without sharing rules.
    if (flock(handle, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(handle);
        return fail(fileCause::sharingViolation);
    }
    // O_NONBLOCK was for the open alone. Left on, later reads and writes on a pipe or device could
    // fail with EAGAIN instead of waiting.
    int status = fcntl(handle, F_GETFL);
    if (status >= 0)
        fcntl(handle, F_SETFL, status & ~O_NONBLOCK);
    // Emptied only once the lock is held, so that a refused open destroys nothing.
    if (mode == fileOpenMode::write && S_ISREG(info.st_mode) && ftruncate(handle, 0) != 0) {
        int error = errno;
        ::close(handle);
        return failErrno(error);
    }
    fd = handle;
    // Made absolute now, so a later change of the current folder does not alter it.
    path = absolutePath(name);
    lastCause = fileCause::none;
    return true;
}

bool platformFile::close()
{
    if (fd < 0)
        return true;
    int result = ::close(fd);
    int error = errno;
    // Cleared before the result is judged: the number may already belong to another open, which a
    // second close would hit.
    fd = -1;
    // The descriptor is gone either way; EINTR does not mean that the data was lost.
    if (result != 0 && error != EINTR)
        return failErrno(error);
    return true;
}

bool platformFile::read(void* destination, uint32_t count, uint32_t& got)
{
    got = 0;
    if (fd < 0)
        return fail(fileCause::invalidFile);
    char* to = static_cast<char*>(destination);
    // One system read may return less than asked, notably from a pipe: 10 bytes arriving as 4 and
    // 6 take two passes.
    while (got < count) {
        ssize_t n = ::read(fd, to + got, count - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno(errno);
        }
        // The end of the file is not a failure. The caller recognises it by true with got below
        // count.
        if (n == 0)
            break;
        got += static_cast<uint32_t>(n);
    }
    return true;
}

bool platformFile::write(const void* bytes, uint32_t count, uint32_t* written)
{
    uint32_t done = 0;
    if (written)
        *written = 0;
    if (fd < 0)
        return fail(fileCause::invalidFile);
    const char* from = static_cast<const char*>(bytes);
    while (done < count) {
        ssize_t n = ::write(fd, from + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failErrno(errno);
        }
        // Without this exit, a write that takes no bytes would repeat forever.
        if (n == 0)
            return fail(fileCause::diskFull);
        done += static_cast<uint32_t>(n);
        if (written)
            *written = done;
    }
    return true;
}

bool platformFile::appendWrites()
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and
    // O_APPEND is added to them.
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status | O_APPEND) != 0)
        return failErrno(errno);
    return true;
}

bool platformFile::getPermissions(uint32_t& permissions)
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    struct stat info;
    if (fstat(fd, &info) != 0)
        return failErrno(errno);
    permissions = static_cast<uint32_t>(info.st_mode & 07777);
    return true;
}

bool platformFile::setPermissions(uint32_t permissions)
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    if (fchmod(fd, static_cast<mode_t>(permissions & 07777)) != 0)
        return failErrno(errno);
    return true;
}

// Device and inode together identify a file, so a file renamed or replaced since the open gives
// false. A plain mismatch leaves cause() as it was, while a name that cannot be looked at records
// a failure.
bool platformFile::isAt(const std::string& where)
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    struct stat mine, named;
    if (fstat(fd, &mine) != 0)
        return failErrno(errno);
    if (lstat(cp1252ToUtf8(where).c_str(), &named) != 0)
        return failErrno(errno);
    return !S_ISLNK(named.st_mode) && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

bool platformFile::seek(int64_t offset, fileOrigin origin, uint64_t* newPosition)
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    int whence = origin == fileOrigin::begin ? SEEK_SET : origin == fileOrigin::current ? SEEK_CUR : SEEK_END;
    off_t result = lseek(fd, static_cast<off_t>(offset), whence);
    // lseek answers EINVAL when the position would be negative, which the general table would turn
    // into generic. Moving past the end is allowed.
    if (result < 0)
        return fail(errno == EINVAL ? fileCause::badSeek : fileCauseFromErrno(errno));
    if (newPosition)
        *newPosition = static_cast<uint64_t>(result);
    return true;
}

bool platformFile::getPosition(uint64_t& position) { return seek(0, fileOrigin::current, &position); }

bool platformFile::getLength(uint64_t& length)
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    struct stat info;
    if (fstat(fd, &info) != 0)
        return failErrno(errno);
    length = static_cast<uint64_t>(info.st_size);
    return true;
}

bool platformFile::setLength(uint64_t length)
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    // off_t is signed, so a larger value would become a negative length.
    if (length > static_cast<uint64_t>(INT64_MAX))
        return fail(fileCause::badSeek);
    while (ftruncate(fd, static_cast<off_t>(length)) != 0) {
        if (errno == EINTR)
            continue;
        // ftruncate can answer EINVAL for a descriptor not open for writing, hence accessDenied
        // rather than generic.
        return fail(errno == EINVAL ? fileCause::accessDenied : fileCauseFromErrno(errno));
    }
    return true;
}

bool platformFile::flush()
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    if (fsync(fd) != 0) {
        // Devices and pipes have nothing to hand over.
        if (errno == EINVAL || errno == EROFS)
            return true;
        return failErrno(errno);
    }
    return true;
}

bool platformFile::getTimes(gfileTime& creation, gfileTime& lastWrite)
{
    if (fd < 0)
        return fail(fileCause::invalidFile);
    struct statx info {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME | STATX_CTIME, &info) != 0)
        return failErrno(errno);
    // Asking for the birth time does not guarantee it; stx_mask says whether it was filled in. The
    // change time used instead moves with later writes and permission changes.
    const struct statx_timestamp& born = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    creation = fileTimeFromUnix(born.tv_sec, born.tv_nsec);
    lastWrite = fileTimeFromUnix(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    return true;
}
