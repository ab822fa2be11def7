#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {
// The account that owns nothing: "nobody", or its customary numbers.
void ordinaryUser(uid_t& uid, gid_t& gid)
{
    uid = 65534;
    gid = 65534;
    if (const passwd* p = getpwnam("nobody")) {
        uid = p->pw_uid;
        gid = p->pw_gid;
    }
}

void giveTo(const std::string& path, uid_t uid, gid_t gid)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    lchown(path.c_str(), uid, gid);
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        lchown(it->path().c_str(), uid, gid);
}

// The kernel keeps credentials per thread; the C library's set*id calls spread them to every
// thread of the process, the raw system calls do not. So the calling thread (and the threads
// it starts) become the ordinary user while the rest of the program stays as it was. A forked
// child would hold only the forking thread, with whatever locks the others held at the fork.
// The saved user stays the super-user, so the thread can come back; without it, the effective
// capabilities are gone and the file modes rule as for anyone.
class threadAsUser {
public:
    threadAsUser(uid_t uid, gid_t gid)
    {
        ::getresuid(&users[0], &users[1], &users[2]);
        ::getresgid(&groupIds[0], &groupIds[1], &groupIds[2]);
        groups.resize(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
        if (::getgroups(static_cast<int>(groups.size()), groups.data()) < 0)
            groups.clear();
        dropped = ::syscall(SYS_setgroups, 0, nullptr) == 0 && ::syscall(SYS_setresgid, gid, gid, 0) == 0 &&
                  ::syscall(SYS_setresuid, uid, uid, 0) == 0 && ::geteuid() == uid;
    }
    ~threadAsUser()
    {
        if (::syscall(SYS_setresuid, users[0], users[1], users[2]) != 0 ||
            ::syscall(SYS_setresgid, groupIds[0], groupIds[1], groupIds[2]) != 0 ||
            ::syscall(SYS_setgroups, groups.size(), groups.data()) != 0) {
            std::fprintf(stderr, "could not become the super-user again\n");
            std::abort();
        }
    }
    threadAsUser(const threadAsUser&) = delete;
    threadAsUser& operator=(const threadAsUser&) = delete;

    bool dropped = false;

private:
    // What the thread was: its real, effective and saved user and group, and its groups.
    uid_t users[3] = {};
    gid_t groupIds[3] = {};
    std::vector<gid_t> groups;
};
}

bool runAsUnprivileged(const std::function<void()>& body, const std::vector<std::string>& handOver)
{
    const bool failedBefore = ::testing::Test::HasFailure();
    if (geteuid() != 0) {
        body();
    } else {
        uid_t uid;
        gid_t gid;
        ordinaryUser(uid, gid);
        for (const std::string& path : handOver)
            giveTo(path, uid, gid);
        threadAsUser as(uid, gid);
        if (!as.dropped) {
            ADD_FAILURE() << "could not become an ordinary user";
            return false;
        }
        body();
    }
    return failedBefore || !::testing::Test::HasFailure();
}
