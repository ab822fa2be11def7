// The memory a console keeps for its viewers: a station of 200,000 bistate registers served by
// the link server's own sessions to 8 viewers that open their links (the station image with the
// library, then every register's full state) and leave, then to 8 more. The viewers are raw
// sockets of a child process forked before the server's first thread, which read and drop what
// they get: only the serving console's memory is measured. Figures, in MB above the console's
// before the first viewer (the baseline, in the same process): its resident size and the memory
// its heap holds from the system (arenas and mapped blocks) while the 8 viewers stay, once they
// left, and once 8 more came and left. The sessions' buffers must go with them: what a console
// keeps after its viewers left must not grow with their number.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gsocketStream.h"
#include "bench/heldMemory.h"
#include "definition/gdatabaseTableType.h"
#include "network/glinkSession.h"
#include "network/gnetworkSecurity.h"
#include "station/gstationReader.h"
#include "support/tempdir.h"

namespace {

constexpr int registerCount = 200000;
constexpr int viewerCount = 8;
const uint32_t serverAddress = htonl(0x7F000001);

std::string stationText()
{
    std::string text;
    text.reserve(static_cast<size_t>(registerCount) * 60);
    for (int i = 0; i < registerCount; ++i)
        text.append("BISTATE_REG R").append(std::to_string(i)).append("\n    LEVEL ALARM\nEND\n");
    return text;
}

// The child's side: on each command byte of the pipe, 'o' connects the viewers to the port that
// follows and sends their openings, each read and dropped on a thread of its own until it has
// been quiet for 2 s after its first byte (the server's heartbeat is off), then answers the bytes each got; 'c'
// closes them; 'q' ends the child.
[[noreturn]] void runViewers(int commands, int answers)
{
    std::vector<int> sockets;
    for (;;) {
        char command = 0;
        if (read(commands, &command, 1) != 1 || command == 'q')
            _exit(0);
        if (command == 'c') {
            for (int fd : sockets)
                close(fd);
            sockets.clear();
            if (write(answers, "c", 1) != 1)
                _exit(1);
            continue;
        }
        uint16_t port = 0;
        if (read(commands, &port, sizeof port) != sizeof port)
            _exit(1);
        // Kind 2, version 601, the station asked for with its library, every journal entry.
        const unsigned char opening[] = {2, 0, 0, 0x02, 0x59, 1, 1, 0};
        std::vector<std::thread> readers;
        std::vector<int64_t> received(viewerCount, 0);
        for (int v = 0; v < viewerCount; ++v) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in remote{};
            remote.sin_family = AF_INET;
            remote.sin_port = htons(port);
            remote.sin_addr.s_addr = serverAddress;
            if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 ||
                ::send(fd, opening, sizeof opening, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof opening))
                _exit(1);
            sockets.push_back(fd);
            readers.emplace_back([fd, &got = received[static_cast<size_t>(v)]] {
                std::vector<char> buffer(64 * 1024);
                pollfd p{fd, POLLIN, 0};
                // The server digests the station before its first byte.
                while (poll(&p, 1, got == 0 ? 60000 : 2000) > 0) {
                    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0)
                        return;
                    got += n;
                }
            });
        }
        for (auto& r : readers)
            r.join();
        if (write(answers, received.data(), received.size() * sizeof(int64_t)) !=
            static_cast<ssize_t>(received.size() * sizeof(int64_t)))
            _exit(1);
    }
}

class viewerProcess {
public:
    viewerProcess()
    {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0)
            throw std::runtime_error("no pipe");
        child = fork();
        if (child == 0) {
            ::close(down[1]);
            ::close(up[0]);
            runViewers(down[0], up[1]);
        }
        ::close(down[0]);
        ::close(up[1]);
        commands = down[1];
        answers = up[0];
    }
    ~viewerProcess()
    {
        if (write(commands, "q", 1) != 1) {
        }
        ::close(commands);
        ::close(answers);
        int status = 0;
        waitpid(child, &status, 0);
    }
    // The viewers connect and open; the server accepts them on the listener meanwhile. The
    // bytes each viewer got.
    std::vector<int64_t> open(fsocket& listener, uint16_t port)
    {
        char command[1 + sizeof port] = {'o'};
        std::memcpy(command + 1, &port, sizeof port);
        if (write(commands, command, sizeof command) != static_cast<ssize_t>(sizeof command))
            throw std::runtime_error("the viewers do not listen");
        for (int v = 0; v < viewerCount; ++v) {
            std::unique_ptr<fsocketStream> link = acceptStream(listener);
            if (!link || !glinkSession::start(std::move(link)))
                throw std::runtime_error("no session");
        }
        std::vector<int64_t> received(viewerCount, 0);
        if (read(answers, received.data(), received.size() * sizeof(int64_t)) !=
            static_cast<ssize_t>(received.size() * sizeof(int64_t)))
            throw std::runtime_error("the viewers did not answer");
        return received;
    }
    // The viewers leave; returns once every session's thread ended.
    void leave()
    {
        char answer = 0;
        if (write(commands, "c", 1) != 1 || read(answers, &answer, 1) != 1)
            throw std::runtime_error("the viewers did not leave");
        while (linkSessionThreads() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

private:
    pid_t child = -1;
    int commands = -1;
    int answers = -1;
};

void viewersLeave(benchmark::State& state)
{
    viewerProcess viewers;
    isolatedEnvironment env;
    emptyStationTables();
    const std::string path = env.dir().write("Nord.stn", stationText());
    if (readStationFile(gstr(path.c_str())) != 0)
        throw std::runtime_error("the station file was refused");
    fsocket::setLocalAddress(serverAddress);
    installLinkServer();
    AllowConnect = 1;
    glinkServerLimits& limits = linkServerLimits();
    limits.anonymousFromOneAddress = viewerCount;
    limits.heartbeatMs = 0;
    limits.idleMs = 0;
    fsocket listener;
    listenForLinks(listener, 0);
    uint32_t a = 0;
    uint16_t port = 0;
    listener.localAddress(a, port);
    port = ntohs(port);

    for (auto _ : state) {
        const heldMemory before = heldMemory::now();
        const std::vector<int64_t> received = viewers.open(listener, port);
        const heldMemory with = heldMemory::now();
        viewers.leave();
        const heldMemory after = heldMemory::now();
        viewers.open(listener, port);
        viewers.leave();
        const heldMemory afterMore = heldMemory::now();
        state.counters["received_MB"] = megabytes(received.front());
        state.counters["rss_with_MB"] = megabytes(with.resident - before.resident);
        state.counters["rss_after_MB"] = megabytes(after.resident - before.resident);
        state.counters["rss_after16_MB"] = megabytes(afterMore.resident - before.resident);
        state.counters["heap_with_MB"] = megabytes(with.heap - before.heap);
        state.counters["heap_after_MB"] = megabytes(after.heap - before.heap);
        state.counters["heap_after16_MB"] = megabytes(afterMore.heap - before.heap);
    }
    emptyStationTables();
}

BENCHMARK(viewersLeave)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}

BENCHMARK_MAIN();
