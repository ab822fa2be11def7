#include "support/privateNetwork.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::string& trouble()
{
    static std::string text;
    return text;
}

std::string failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool writeProcFile(const char* path, const std::string& text, std::string& error)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = failed(path);
        return false;
    }
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written)
        error = failed(path);
    ::close(fd);
    return written;
}

std::string readProcFile(const char* path)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[128];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
        text.assign(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

bool loopbackUp(std::string& error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = failed("socket");
        return false;
    }
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up)
        error = failed("bringing the loopback interface up");
    ::close(fd);
    return up;
}

// Pseudo-terminals of the process's own: a devpts instance of its own mounted on /dev/pts in a
// mount namespace of its own, where /dev/ptmx hands out its terminals. Their numbers are then
// given out to this process alone, so that a test can see another program take the number of a
// device's terminal that went, whatever else opens terminals on the machine. The mounts are made
// private first: a mount seen by the machine would hide its terminals from it.
bool ownTerminals(std::string& error)
{
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        error = failed("making the process's mounts its own");
        return false;
    }
    if (::mount("devpts", "/dev/pts", "devpts", MS_NOSUID | MS_NOEXEC, "newinstance,ptmxmode=0666,mode=0620") != 0) {
        error = failed("mounting a devpts instance of its own on /dev/pts");
        return false;
    }
    return true;
}

// The new network lets no group open datagram ICMP sockets; a user whose group the machine's
// network lets in keeps that, so that the echo tests run as they would outside.
void keepPingGroup(const std::string& machineRange, gid_t gid)
{
    unsigned long low = 1, high = 0;
    if (std::sscanf(machineRange.c_str(), "%lu %lu", &low, &high) != 2 || gid < low || gid > high)
        return;
    std::string ignored;
    const std::string own = std::to_string(gid) + " " + std::to_string(gid);
    writeProcFile("/proc/sys/net/ipv4/ping_group_range", own, ignored);
}

bool dropCapabilities(std::string& error)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capset, &header, none) != 0) {
        error = failed("dropping the capabilities");
        return false;
    }
    return true;
}

// Any user but the super-user: a user namespace in which it is itself, owning the new network.
bool enterAsUser(std::string& error)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const std::string pingRange = readProcFile("/proc/sys/net/ipv4/ping_group_range");
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) {
        error = failed("unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS)");
        return false;
    }
    if (uid == 0) {
        // A super-user that may not make a network namespace of its own but may make a user
        // namespace stays the super-user of every identity inside it: the permission tests
        // become the user nobody there.
        return writeProcFile("/proc/self/uid_map", "0 0 4294967295", error) &&
               writeProcFile("/proc/self/gid_map", "0 0 4294967295", error) && loopbackUp(error) && ownTerminals(error);
    }
    if (!writeProcFile("/proc/self/setgroups", "deny", error) ||
        !writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1", error) ||
        !writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1", error) ||
        !loopbackUp(error) || !ownTerminals(error))
        return false;
    keepPingGroup(pingRange, gid);
    return dropCapabilities(error);
}

// Before main, and before any thread: a namespace is entered by the calling thread alone, and a
// user namespace only by a process that has no other thread yet.
__attribute__((constructor(101))) void enterPrivateNetwork()
{
    std::string error;
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) == 0) {
        if (!loopbackUp(error) || !ownTerminals(error))
            trouble() = error;
        return;
    }
    const std::string asRoot = failed("unshare(CLONE_NEWNET | CLONE_NEWNS)");
    if (!enterAsUser(error))
        trouble() = (::geteuid() == 0 ? asRoot + "; " : std::string()) + error;
}

class privateNetworkCheck : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (trouble().empty())
            return;
        const char* ci = std::getenv("CI");
        const bool fail = ci && *ci;
        std::fprintf(stderr,
                     "%s: this test program runs in the machine's network or terminals, where port 8700, the "
                     "loopback addresses of the tests and the terminals' numbers may be another program's (%s). "
                     "It needs network and mount namespaces of its own: root with CAP_SYS_ADMIN, or unprivileged "
                     "user namespaces (docs/testing.md, \"The private network namespace\").\n",
                     fail ? "error" : "warning", trouble().c_str());
        // Not a failed assertion: the tests would then show as skipped, the reason out of sight.
        if (fail)
            std::exit(1);
    }
};

[[maybe_unused]] ::testing::Environment* const check = ::testing::AddGlobalTestEnvironment(new privateNetworkCheck);

}

const std::string& privateNetworkTrouble() { return trouble(); }
