#pragma once
// A TCP socket over IPv4, owned by one object. Failures are thrown as fsocketError, except
// connect (0 when the peer is not there) and accept (false once the listener was shut down).
//
// - No socket is -1. Sockets are close-on-exec and sends never raise SIGPIPE.
// - Only the owner closes. Another thread that must stop a blocked accept, receive or send
//   calls shutdown(): the blocked call returns and the owner closes afterwards, so a number
//   is never closed while another thread may still use it (or a reused one).
// - Every socket binds to the local address set by setLocalAddress (the console's listen
//   address, any address by default), so that a peer on the same machine sees each console
//   by its own loopback address.
// - Addresses and ports are given as held for a socket address: network byte order.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/socketerror.h"

class fsocket {
public:
    fsocket() = default;
    ~fsocket() { close(); }
    fsocket(const fsocket&) = delete;
    fsocket& operator=(const fsocket&) = delete;

    // Creates the socket and binds it to the local address and the port (host order; 0: any).
    // Throws std::logic_error when a socket is already held; a failure leaves none.
    void bind(uint16_t port, bool noDelay);
    // fsocketError::connectionLost without a socket. Backlog 10.
    void listen();
    // Gives into (which must hold no socket) the next connection; false without a socket or
    // once shutdown() stopped the listener.
    bool accept(fsocket& into);
    // 1 when connected; 0 when the peer refused, timed out or cannot be reached. Without a
    // socket (bind first) fsocketError::connectionLost; other failures are thrown mapped.
    int connect(uint32_t address, uint16_t port);
    // The same, given up (0) when no answer came within timeoutMs.
    int connect(uint32_t address, uint16_t port, int32_t timeoutMs);
    // Bounds every later receive: one that waits longer fails with fsocketError::timedOut.
    void setReceiveTimeout(int32_t milliseconds);
    // Bounds every later send: one whose peer takes nothing for that long fails with
    // fsocketError::timedOut (0: no bound).
    void setSendTimeout(int32_t milliseconds);
    // SO_SNDBUF: what the kernel holds for the peer (it doubles the figure for its own use).
    void setSendBuffer(int32_t bytes);
    // Probes a silent peer: after idleSeconds without traffic, every intervalSeconds, and
    // gives the connection up (later calls fail) after that many unanswered probes.
    void setKeepAlive(int32_t idleSeconds, int32_t intervalSeconds, int32_t probes);
    void close();
    // Wakes the calls blocked on the socket from any thread; later calls fail.
    void shutdown();
    // Wakes the reads blocked on the socket from any thread (they see the peer's end); writes
    // go on, so that what is already queued can still leave.
    void shutdownReading();
    // Exactly n bytes; fsocketError::connectionLost without a socket or when the peer closed.
    void receive(void* buffer, int32_t n);
    // One receive of at most n bytes: the count (0 at once for n below 1).
    int32_t receiveSome(void* buffer, int32_t n);
    // True when a receive would find a byte (or the peer's end) without waiting.
    bool hasInput() const;
    // The same bytes left in place: the next receive gets them again.
    int32_t peekSome(void* buffer, int32_t n);
    // All n bytes; nothing without a socket. A peer that took nothing within the send bound is
    // fsocketError::timedOut; any other failure is fsocketError::connectionLost.
    void send(const void* bytes, int32_t n);

    bool isOpen() const { return handle.load() != -1; }
    // The address and port (network order) the socket is bound to, or its peer's.
    bool localAddress(uint32_t& address, uint16_t& port) const;
    bool peerAddress(uint32_t& address, uint16_t& port) const;

    // The address every socket binds to (network order, 0: any).
    static void setLocalAddress(uint32_t address);
    static uint32_t getLocalAddress();

private:
    int32_t receiveSome(void* buffer, int32_t n, int flags);

    std::atomic<int> handle{-1};
    std::atomic<bool> stopped{false};
    // A send may time out: only then is what the peer acknowledged worth a look.
    std::atomic<bool> sendBounded{false};
};

// The fsocketError of a system error number.
fsocketError getSocketError(int errorNumber);

// The host name of an address (network order) by reverse look-up, or "" when there is none or
// the answer did not come within timeoutMs: resolveAddress (resolver.h) of the name service in
// force.
std::string getHostName(uint32_t address, int timeoutMs = 2000);

// Dotted text of an address (network order), and back (false for anything else).
std::string addressText(uint32_t address);
bool parseAddress(const std::string& text, uint32_t& address);
