#pragma once
// One UDP socket over IPv4, owned by one object: the console probe's and its responder's.
//
// - Addresses are in network byte order, ports in host order. Address 0 as a destination is
//   the broadcast address 255.255.255.255.
// - No socket is -1: every operation then does nothing and reports failure.
// - Only the owner closes the number (at destruction). Another thread ends a blocked receive
//   with close(): the receive returns 0 and every later operation fails.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class fudpSocket {
public:
    // Binds to the port (0: any free one) of the local address (0: every address). bindError()
    // tells why no socket is held.
    fudpSocket(uint16_t port, uint32_t localAddress);
    ~fudpSocket();
    fudpSocket(const fudpSocket&) = delete;
    fudpSocket& operator=(const fudpSocket&) = delete;

    bool isOpen() const { return handle != -1 && !stopped.load(); }
    // The system error of the failed creation or bind, 0 when the socket is held.
    int bindError() const { return error; }
    uint16_t localPort() const;

    bool sendTo(const void* bytes, size_t count, uint32_t address, uint16_t port);
    // Receives until a datagram of exactly size bytes arrives (shorter and longer ones are
    // skipped) and gives its sender: 1, or 0 on a socket failure or once close() was called.
    int receiveFrom(void* buffer, size_t size, uint32_t& address, uint16_t& port);
    bool enableBroadcast();
    // Ends the receive blocked on the socket, from any thread; the socket is unusable after.
    void close();

private:
    int error = 0; // before handle: its initialiser sets it
    const int handle;
    std::atomic<bool> stopped{false};
};

// The IPv4 network of one of this machine's interfaces (network order).
struct ipv4Network {
    uint32_t address = 0;
    uint32_t mask = 0;
    bool contains(uint32_t a) const { return (a & mask) == (address & mask); }
    uint32_t broadcast() const { return address | ~mask; }
};
// The networks of the interfaces that are up, loopback included.
std::vector<ipv4Network> interfaceNetworks();
