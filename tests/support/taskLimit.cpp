/*
 * Runs a test body in a forked child with few tasks to spend and turns the child's exit status
 * into one answer. The constructor does what allocates or looks things up: ids, map texts, change
 * of owner. After the fork, enter() only makes system calls with those ready values, and it must
 * succeed before the body runs.
 */
#include "support/taskLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
bool writeFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel takes an id map in a single write, so a short count is a failure, not something
    // to resume.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A link is changed itself and not followed, so what it points to keeps its owner.
void handTo(const std::string& path, uid_t uid, gid_t gid)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    ::lchown(path.c_str(), uid, gid);
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        ::lchown(it->path().c_str(), uid, gid);
}

// Id inside, id outside, length of the range: 1000 gives "1000 1000 1".
std::string ownMap(unsigned id) { return std::to_string(id) + " " + std::to_string(id) + " 1"; }
}

taskLimitEntry::taskLimitEntry(int tasks, const std::vector<std::string>& handOver)
    : uid(::geteuid()), gid(::getegid()), tasks(static_cast<rlim_t>(tasks))
{
    if (uid == 0) {
        becomeOrdinary = true;
        uid = 65534;
        gid = 65534;
        if (const passwd* p = ::getpwnam("nobody")) {
            uid = p->pw_uid;
            gid = p->pw_gid;
        }
        for (const std::string& path : handOver)
            handTo(path, uid, gid);
    }
    uidMap = ownMap(uid);
    gidMap = ownMap(gid);
}

// Groups are set before the user, since setuid gives up the right to change them. The "deny" must
// precede gid_map, which the kernel otherwise refuses to an ordinary user.
bool taskLimitEntry::enter() const
{
    // A process that changed its user may not write its own /proc files until it is dumpable again.
    if (becomeOrdinary &&
        (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::prctl(PR_SET_DUMPABLE, 1) != 0))
        return false;
    // The user keeps its own number inside, so that the files given to it stay its own.
    if (::unshare(CLONE_NEWUSER) != 0 || !writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", uidMap) ||
        !writeFile("/proc/self/gid_map", gidMap))
        return false;
    const rlimit limit{tasks, tasks};
    return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
}

bool runUnderTaskLimit(int tasks, const std::function<void()>& body, const std::vector<std::string>& handOver)
{
    const taskLimitEntry entry(tasks, handOver);
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        int code = 0;
        if (!entry.enter()) {
            std::fprintf(stderr, "could not enter a user namespace with a task limit of its own\n");
            code = 3;
        } else {
            // The child starts with a copy of the parent's test result: a failure from before the
            // fork must not be taken for the body's.
            const bool failedBefore = ::testing::Test::HasFailure();
            body();
            code = !failedBefore && ::testing::Test::HasFailure() ? 1 : 0;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // No exit handlers: the parent's objects are not the child's to tear down.
        _exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
