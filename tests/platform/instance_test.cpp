#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/file.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <vector>

#include "platform/instance.h"
#include "support/tempdir.h"
#include "support/waitUntil.h"

namespace {
// What the running console was handed.
class receivedLines {
public:
    std::function<void(const std::string&)> handler()
    {
        return [this](const std::string& line) {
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

    EXPECT_TRUE(ginstance::handOver("", 2000));              // come forward
    EXPECT_TRUE(ginstance::handOver("[test(\"/st/b.stn\")]", 2000));
    ASSERT_TRUE(waitUntil([&] { return received.get().size() == 3; }));
    std::vector<std::string> expected = {"[open(\"/st/a.stn\")]", "", "[test(\"/st/b.stn\")]"};
    EXPECT_EQ(expected, received.get());

    console.stop();
    EXPECT_FALSE(ginstance::handOver("late", 100));
}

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
    std::filesystem::create_directories(ginstance::folder());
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
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || s < 0 ||
            bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 1) != 0)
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
