#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <vector>

#include "platform/clock.h"
#include "platform/instance.h"
#include "support/manualClockScope.h"
#include "support/taskLimit.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "support/waitUntil.h"

namespace {
// What the running console was handed.
class receivedLines {
public:
    // Keeps each line; its answer goes unsent, which closes the connection.
    std::function<void(const std::string&, ginstance::answer)> handler()
    {
        return [this](const std::string& line, ginstance::answer) {
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(line);
        };
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }

private:
    std::mutex lock;
    std::vector<std::string> lines;
};

int connectedSocket()
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = ginstance::socketPath();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}
}

TEST(ginstance, TheFolderIsTheRuntimeFolderElseTheCacheFolder)
{
    isolatedEnvironment env;
    EXPECT_EQ(env.dir().file("runtime") + "/morvik", ginstance::folder());
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(env.dir().file("cache") + "/morvik", ginstance::folder());
    EXPECT_EQ(env.dir().file("cache") + "/morvik/morvik.socket", ginstance::socketPath());
}

TEST(ginstance, OneConsoleHoldsTheLockUntilItEnds)
{
    isolatedEnvironment env;
    {
        ginstance first;
        ASSERT_EQ(ginstance::claim::first, first.acquire());
        EXPECT_TRUE(first.problem().empty()) << first.problem();
        EXPECT_TRUE(std::filesystem::exists(ginstance::socketPath()));

        ginstance second;
        EXPECT_EQ(ginstance::claim::another, second.acquire());
    }
    EXPECT_FALSE(std::filesystem::exists(ginstance::socketPath()));
    ginstance next;
    EXPECT_EQ(ginstance::claim::first, next.acquire());
}

TEST(ginstance, LinesHandedOverReachTheConsoleInOrderAlsoThoseSentBeforeItServes)
{
    isolatedEnvironment env;
    ginstance console;
    ASSERT_EQ(ginstance::claim::first, console.acquire());

    // A second start that comes while the console is still starting waits in the queue.
    int early = connectedSocket();
    ASSERT_LE(0, early);
    std::string line = "[open(\"/st/a.stn\")]\n";
    ASSERT_EQ(ssize_t(line.size()), write(early, line.data(), line.size()));
    receivedLines received;
    ASSERT_TRUE(console.serve(received.handler()));
    char answer[8] = {};
    EXPECT_EQ(3, read(early, answer, sizeof answer));
    EXPECT_STREQ("ok\n", answer);
    close(early);

    EXPECT_TRUE(ginstance::handOver("", 2000)); // come forward
    EXPECT_TRUE(ginstance::handOver("[test(\"/st/b.stn\")]", 2000));
    ASSERT_TRUE(waitUntil([&] { return received.get().size() == 3; }));
    std::vector<std::string> expected = {"[open(\"/st/a.stn\")]", "", "[test(\"/st/b.stn\")]"};
    EXPECT_EQ(expected, received.get());

    console.stop();
    EXPECT_FALSE(ginstance::handOver("late", 100));
}

namespace {
// Sends a line on a connection of its own and reads what comes back until the console closes it.
class shellClient {
public:
    explicit shellClient(const std::string& line) : fd(connectedSocket())
    {
        const std::string sent = line + "\n";
        // The console may refuse a line before it has all of it, closing while this still
        // writes: a failed write, not the end of the test program.
        ok = fd >= 0 && ::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(sent.size());
    }
    ~shellClient()
    {
        if (fd >= 0)
            close(fd);
    }
    std::string readAll()
    {
        std::string all;
        char buffer[256];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            all.append(buffer, static_cast<size_t>(n));
        return all;
    }
    int fd;
    bool ok;
};
}

// A line's outcome follows its "ok" on its own connection, whenever its work is done; the next
// line is served meanwhile, and an answer never given closes the connection all the same.
TEST(ginstance, ALinesOutcomeFollowsItsOkWhileTheNextIsServed)
{
    isolatedEnvironment env;
    ginstance console;
    ASSERT_EQ(ginstance::claim::first, console.acquire());
    std::mutex lock;
    std::vector<std::pair<std::string, ginstance::answer>> pending;
    ASSERT_TRUE(console.serve([&](const std::string& line, ginstance::answer reply) {
        std::lock_guard<std::mutex> guard(lock);
        pending.emplace_back(line, std::move(reply));
    }));
    shellClient first("[test(\"/st/a.stn\")]");
    shellClient second("[open(\"/st/b.stn\")]");
    ASSERT_TRUE(first.ok && second.ok);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> guard(lock);
        return pending.size() == 2;
    }));
    {
        std::lock_guard<std::mutex> guard(lock);
        pending[0].second.note("Attente\nde l'opérateur");
        pending[0].second.note("une seconde fois");
        pending[0].second.send("Fichier refusé\u00a0:\nsur deux lignes");
        pending[0].second.send("une seconde fois");
        pending[0].second.note("après");
        pending[1].second = ginstance::answer();
    }
    EXPECT_EQ("ok\nAttente de l'opérateur\nFichier refusé\u00a0: sur deux lignes\n", first.readAll());
    EXPECT_EQ("ok\n", second.readAll());
}

namespace {
// Why each connection was refused; each is answered with why's name.
class refusedConnections {
public:
    ginstance::refusalHandler handler()
    {
        return [this](ginstance::refusal why, ginstance::answer reply) {
            static const char* const names[] = {"tooManyConnections", "lineTooLong", "lineTooSlow"};
            {
                std::lock_guard<std::mutex> guard(lock);
                reasons.push_back(why);
            }
            reply.send(names[static_cast<int>(why)]);
        };
    }
    size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return reasons.size();
    }

private:
    std::mutex lock;
    std::vector<ginstance::refusal> reasons;
};

// What the console sends until it closes the connection (bounded, for a broken test).
std::string readUntilClosed(int fd)
{
    timeval bound{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    std::string all;
    char buffer[256];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, static_cast<size_t>(n));
    return all;
}

// Nothing came on the connection, and it is still open, now.
bool quietNow(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}
}

// Connections are read side by side: one that says nothing, or half a line, holds up no other
// line, and each is refused at its own bound, with its answer. The bound is on the one clock.
TEST(ginstance, ConnectionsAreReadSideBySideEachWithinItsOwnBound)
{
    isolatedEnvironment env;
    manualClockScope time;
    ginstance console;
    ASSERT_EQ(ginstance::claim::first, console.acquire());
    receivedLines received;
    refusedConnections refused;
    ASSERT_TRUE(console.serve(received.handler(), refused.handler()));
    const int silent = connectedSocket();
    const int slow = connectedSocket();
    ASSERT_LE(0, silent);
    ASSERT_LE(0, slow);
    ASSERT_EQ(10, write(slow, "[open(\"/st", 10));
    shellClient served("[test(\"/st/b.stn\")]");
    ASSERT_TRUE(waitUntil([&] { return received.get().size() == 1; }));
    EXPECT_EQ("ok\n", served.readAll());
    EXPECT_TRUE(quietNow(silent));
    EXPECT_TRUE(quietNow(slow));

    time.clock.advance(ginstance::lineDeadlineMs);
    EXPECT_EQ("lineTooSlow\n", readUntilClosed(silent));
    EXPECT_EQ("lineTooSlow\n", readUntilClosed(slow));
    close(silent);
    close(slow);
}

// A line too long is refused; so is a connection beyond the bound, which counts those that
// wait for their outcome, until an outcome frees a place.
TEST(ginstance, ConnectionsBeyondTheBoundsAreRefusedWithWhy)
{
    isolatedEnvironment env;
    // Still: the idle connections stay within their bound.
    manualClockScope time;
    ginstance console;
    ASSERT_EQ(ginstance::claim::first, console.acquire());
    std::mutex lock;
    std::vector<ginstance::answer> waiting;
    refusedConnections refused;
    ASSERT_TRUE(console.serve(
        [&](const std::string&, ginstance::answer reply) {
            std::lock_guard<std::mutex> guard(lock);
            waiting.push_back(std::move(reply));
        },
        refused.handler()));
    auto waitingCount = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return waiting.size();
    };

    shellClient overlong(std::string(ginstance::lineLimit + 1, 'x'));
    EXPECT_EQ("lineTooLong\n", overlong.readAll());

    shellClient outcomeDue("[test(\"/st/a.stn\")]");
    ASSERT_TRUE(waitUntil([&] { return waitingCount() == 1; }));
    std::vector<int> idle;
    for (int i = 1; i < ginstance::connectionLimit; ++i)
        idle.push_back(connectedSocket());
    shellClient beyond("[test(\"/st/b.stn\")]");
    EXPECT_EQ("tooManyConnections\n", beyond.readAll());
    EXPECT_EQ(2u, refused.count());

    {
        std::lock_guard<std::mutex> guard(lock);
        waiting[0].send("Fichier de station /st/a.stn ouvert");
    }
    EXPECT_EQ("ok\nFichier de station /st/a.stn ouvert\n", outcomeDue.readAll());
    shellClient next("[test(\"/st/c.stn\")]");
    ASSERT_TRUE(waitUntil([&] { return waitingCount() == 2; }));
    EXPECT_EQ(2u, refused.count());
    for (int fd : idle)
        close(fd);
    console.stop();
}

// Without a thread the socket serves nothing: serve says so, and the console runs without it.
// Not under ThreadSanitizer: its run-time restarts a thread of its own in a forked child, and a
// process of more than one thread may not enter a user namespace; the AddressSanitizer build
// runs it.
#if !defined(__SANITIZE_THREAD__)
TEST(ginstance, ASocketWhoseThreadIsRefusedIsNotServed)
{
    isolatedEnvironment env;
    EXPECT_TRUE(runUnderTaskLimit(1,
                                  [] {
                                      ginstance console;
                                      ASSERT_EQ(ginstance::claim::first, console.acquire()) << console.problem();
                                      receivedLines received;
                                      EXPECT_FALSE(console.serve(received.handler()));
                                      EXPECT_TRUE(console.listening());
                                      EXPECT_EQ("le système refuse un fil d'exécution au socket de commandes " +
                                                    ginstance::socketPath(),
                                                console.problem());
                                  },
                                  {env.dir().path()}));
}
#endif

TEST(ginstance, BadHandOversAreRefused)
{
    isolatedEnvironment env;
    // Nobody listens.
    EXPECT_FALSE(ginstance::handOver("[open(\"x\")]", 50));

    ginstance console;
    ASSERT_EQ(ginstance::claim::first, console.acquire());
    receivedLines received;
    ASSERT_TRUE(console.serve(received.handler()));
    EXPECT_FALSE(ginstance::handOver(std::string(ginstance::lineLimit + 1, 'x'), 2000));
    EXPECT_TRUE(ginstance::handOver(std::string(ginstance::lineLimit, 'y'), 2000));
    ASSERT_TRUE(waitUntil([&] { return received.get().size() == 1; }));
    EXPECT_EQ(ginstance::lineLimit, received.get()[0].size());
}

TEST(ginstance, AKilledConsoleNeverBlocksTheNextStart)
{
    isolatedEnvironment env;
    ASSERT_EQ(0, mkdir(ginstance::folder().c_str(), 0700));
    std::string lock = ginstance::lockPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = ginstance::socketPath();
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int ready[2];
    ASSERT_EQ(0, pipe(ready));

    // The child holds the lock and listens, as a console does, and is then killed: it leaves
    // its socket file behind. Only system calls run between fork and the kill.
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(s, 1) != 0)
            _exit(1);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    close(ready[0]);

    ginstance blocked;
    EXPECT_EQ(ginstance::claim::another, blocked.acquire());

    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(std::filesystem::exists(socketPath)); // the killed console's socket stays

    ginstance next;
    ASSERT_EQ(ginstance::claim::first, next.acquire());
    EXPECT_TRUE(next.problem().empty()) << next.problem();
    receivedLines received;
    ASSERT_TRUE(next.serve(received.handler()));
    EXPECT_TRUE(ginstance::handOver("[open(\"/st/c.stn\")]", 2000));
    ASSERT_TRUE(waitUntil([&] { return received.get().size() == 1; }));
}

TEST(ginstance, AFolderThatCannotBeMadeLeavesTheConsoleAlone)
{
    isolatedEnvironment env;
    std::string blocker = env.dir().write("not-a-folder", "x");
    setenv("XDG_RUNTIME_DIR", blocker.c_str(), 1);
    ginstance console;
    EXPECT_EQ(ginstance::claim::unavailable, console.acquire());
    EXPECT_NE(std::string::npos, console.problem().find("not-a-folder")) << console.problem();
}

TEST(ginstance, TheFolderItMakesIsTheUsersAlone)
{
    isolatedEnvironment env;
    setenv("XDG_RUNTIME_DIR", env.dir().file("new/runtime").c_str(), 1);
    mode_t saved = umask(0);
    ginstance console;
    ginstance::claim claimed = console.acquire();
    umask(saved);
    ASSERT_EQ(ginstance::claim::first, claimed) << console.problem();
    for (const std::string& folder : {env.dir().file("new"), env.dir().file("new/runtime"), ginstance::folder()}) {
        struct stat info;
        ASSERT_EQ(0, lstat(folder.c_str(), &info)) << folder;
        EXPECT_EQ(0700u, info.st_mode & 07777) << folder;
    }
}

TEST(ginstance, AFolderFoundThatIsNotTheUsersAloneLeavesTheConsoleAlone)
{
    struct foundFolder {
        const char* what;
        std::function<void(const std::string& folder, const std::string& elsewhere)> make;
        const char* said;
    };
    const foundFolder rows[] = {
        {"a symbolic link to a folder of the user's",
         [](const std::string& folder, const std::string& elsewhere) {
             ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
             ASSERT_EQ(0, symlink(elsewhere.c_str(), folder.c_str()));
         },
         "est un lien symbolique"},
        {"a folder open to everyone",
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
             ASSERT_EQ(0, chmod(folder.c_str(), 0777));
         },
         "est ouvert aux autres usagers (mode 0777)"},
        {"a folder the group may read",
         [](const std::string& folder, const std::string&) {
             ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
             ASSERT_EQ(0, chmod(folder.c_str(), 0750));
         },
         "est ouvert aux autres usagers (mode 0750)"},
    };
    for (const foundFolder& r : rows) {
        SCOPED_TRACE(r.what);
        isolatedEnvironment env;
        std::string elsewhere = env.dir().file("elsewhere");
        r.make(ginstance::folder(), elsewhere);
        ginstance console;
        EXPECT_EQ(ginstance::claim::unavailable, console.acquire());
        EXPECT_NE(std::string::npos, console.problem().find(ginstance::folder() + " " + r.said)) << console.problem();
        // Nothing was made in it, nor where the link leads.
        EXPECT_FALSE(std::filesystem::exists(ginstance::lockPath()));
        EXPECT_FALSE(std::filesystem::exists(elsewhere + "/morvik.lock"));
    }
}

TEST(ginstance, AFolderOfAnotherUserLeavesTheConsoleAlone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the super-user can give this test a folder of another user";
    isolatedEnvironment env;
    // The super-user's folder, closed to others, in folders that the other user may cross.
    ASSERT_EQ(0, chmod(env.dir().path().c_str(), 0755));
    ASSERT_EQ(0, chmod(env.dir().file("runtime").c_str(), 0755));
    ASSERT_EQ(0, mkdir(ginstance::folder().c_str(), 0700));
    EXPECT_TRUE(runAsUnprivileged([] {
        ginstance console;
        EXPECT_EQ(ginstance::claim::unavailable, console.acquire());
        EXPECT_NE(std::string::npos, console.problem().find(ginstance::folder() + " appartient à l'usager 0"))
            << console.problem();
    }));
}

TEST(ginstance, TheSocketReadsNoLineOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the super-user can give this test a peer of another user";
    isolatedEnvironment env;
    ginstance console;
    ASSERT_EQ(ginstance::claim::first, console.acquire()) << console.problem();
    receivedLines received;
    ASSERT_TRUE(console.serve(received.handler()));
    // As if the folder had been opened after the start: the other user reaches the socket.
    for (const std::string& folder : {env.dir().path(), env.dir().file("runtime"), ginstance::folder()})
        ASSERT_EQ(0, chmod(folder.c_str(), 0755));
    ASSERT_EQ(0, chmod(ginstance::socketPath().c_str(), 0777));

    EXPECT_TRUE(runAsUnprivileged([] {
        int fd = connectedSocket();
        ASSERT_LE(0, fd) << std::strerror(errno);
        std::string line = "[open(\"/home/autre/piege.stn\")]\n";
        // The console may have closed already: no signal for a refused send.
        send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        char answer[8] = {};
        EXPECT_GE(0, read(fd, answer, sizeof answer)) << answer; // closed without an "ok"
        close(fd);
    }));

    // The console's own user is still served, and only it.
    EXPECT_TRUE(ginstance::handOver("[open(\"/st/a.stn\")]", 2000));
    ASSERT_TRUE(waitUntil([&] { return !received.get().empty(); }));
    std::vector<std::string> expected = {"[open(\"/st/a.stn\")]"};
    EXPECT_EQ(expected, received.get());
}
