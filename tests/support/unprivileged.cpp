#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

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
}

bool runAsUnprivileged(const std::function<void()>& body, const std::vector<std::string>& handOver)
{
    if (geteuid() != 0) {
        bool failedBefore = ::testing::Test::HasFailure();
        body();
        return failedBefore || !::testing::Test::HasFailure();
    }
    uid_t uid;
    gid_t gid;
    ordinaryUser(uid, gid);
    for (const std::string& path : handOver)
        giveTo(path, uid, gid);
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        int code = 0;
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) {
            std::fprintf(stderr, "could not become an ordinary user\n");
            code = 3;
        } else {
            bool failedBefore = ::testing::Test::HasFailure();
            try {
                body();
                code = !failedBefore && ::testing::Test::HasFailure() ? 1 : 0;
            } catch (...) {
                std::fprintf(stderr, "the body ended with an exception\n");
                code = 2;
            }
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // No exit handlers: the parent's objects are not the child's to tear down.
        _exit(code);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
