#pragma once
// The other console of a link test, scripted by the test: it listens on port 8700 of a loopback
// address of its own and reads and sends bytes as the test says, each read with a bound.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// 127.0.70.n in network order: the addresses of the link client's tests alone.
inline uint32_t testLinkAddress(int n) { return htonl(0x7F004600u | static_cast<uint32_t>(n)); }

// One connection of the scripted server: bytes read with a bound, bytes sent as given.
class scriptedPeer {
public:
    explicit scriptedPeer(int fd) : fd(fd) {}
    ~scriptedPeer() { close(); }
    scriptedPeer(const scriptedPeer&) = delete;
    scriptedPeer& operator=(const scriptedPeer&) = delete;

    // The n bytes that came within the bound; fewer when the client closed or was silent.
    std::vector<uint8_t> read(size_t n, int boundMs = 10000)
    {
        std::vector<uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (got.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            uint8_t b[256];
            const ssize_t r = ::recv(fd, b, std::min(sizeof b, n - got.size()), 0);
            if (r <= 0)
                break;
            got.insert(got.end(), b, b + r);
        }
        return got;
    }
    // True when the client closed its end within the bound.
    bool closedByClient(int boundMs = 10000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, boundMs) <= 0)
            return false;
        uint8_t b;
        return ::recv(fd, &b, 1, 0) <= 0;
    }
    // True when the client closed its end within the bound, whatever it sent before. A peer
    // that closes with the client's bytes unread resets the connection, and the reset may take
    // with it what the peer sent last, unread by the client.
    bool endedByClient(int boundMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            uint8_t b[256];
            if (::recv(fd, b, sizeof b, 0) <= 0)
                return true;
        }
    }
    int descriptor() const { return fd; }
    void send(const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
    }
    // False once the client closed: for a peer that sends until it is cut.
    bool trySend(const std::vector<uint8_t>& bytes)
    {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void close()
    {
        if (fd != -1)
            ::close(fd);
        fd = -1;
    }

private:
    int fd;
};

// Stands for the other console on port 8700 of one loopback address.
class scriptedServer {
public:
    explicit scriptedServer(uint32_t at)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(8700);
        a.sin_addr.s_addr = at;
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0;
    }
    ~scriptedServer() { ::close(fd); }
    // The next connection within the bound, or null.
    std::unique_ptr<scriptedPeer> accept(int boundMs = 10000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, boundMs) <= 0)
            return nullptr;
        int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        return c == -1 ? nullptr : std::make_unique<scriptedPeer>(c);
    }
    // A client connected and its kind and version read, for a test that scripts what follows.
    std::unique_ptr<scriptedPeer> acceptOpening(int boundMs = 10000)
    {
        auto peer = accept(boundMs);
        if (peer) {
            EXPECT_EQ(5u, peer->read(5).size());
        }
        return peer;
    }
    // A viewer connected: its kind and version read, and a station with nothing in it sent as
    // a server of version 510 sends it (no offer), then "nobody signed on".
    std::unique_ptr<scriptedPeer> acceptViewer(int boundMs = 10000)
    {
        auto peer = accept(boundMs);
        if (!peer)
            return nullptr;
        EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 2, 0x59}), peer->read(5));
        peer->send({0, 2, 26});
        return peer;
    }
    // A quiet server asked whether it is alive, on a connection of its own: the version asked
    // for, answered, and the connection closed by the client. False (with a failure) otherwise.
    bool answerVersionProbe(int boundMs = 10000)
    {
        auto probe = accept(boundMs);
        if (!probe) {
            ADD_FAILURE() << "no probe came";
            return false;
        }
        EXPECT_EQ((std::vector<uint8_t>{6, 0, 0, 2, 0x59}), probe->read(5));
        probe->send({0, 0, 2, 0x59});
        const bool closed = probe->closedByClient();
        EXPECT_TRUE(closed) << "the probe's connection ends once answered";
        return closed;
    }
    bool bound = false;

private:
    int fd = -1;
};
