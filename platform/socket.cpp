/*
 * Wraps blocking IPv4 TCP sockets and turns errno values into thrown fsocketError codes. bind
 * creates the descriptor, so it comes first for both roles: listen and accept follow on a
 * listener, connect on a client. The descriptor sits in an atomic handle, -1 when closed, which
 * each operation loads afresh. shutdown sets a stopped flag and wakes calls that are waiting,
 * while the descriptor stays open until close. Addresses are in network byte order throughout.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "platform/modalGuard.h"
#include "platform/resolver.h"

namespace {

// Shared by the whole process and read at each bind, so a change leaves sockets already bound
// alone. 0 is the wildcard address: every local interface.
std::atomic<uint32_t> boundAddress{0};

sockaddr_in makeAddress(uint32_t address, uint16_t portNetworkOrder)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = portNetworkOrder;
    return a;
}

[[noreturn]] void throwLastError() { throw getSocketError(errno); }

}

// EINTR counts as a lost connection here, so the loops that mean to retry after a signal test for
// it before they ask for the mapping.
fsocketError getSocketError(int errorNumber)
{
    switch (errorNumber) {
    case EINTR:
    case ENETRESET:
    case ECONNRESET:
    case EPIPE:
    case ENOTCONN: return fsocketError::connectionLost;
    case EMFILE:
    case ENFILE: return fsocketError::tooManySockets;
    case EADDRINUSE:
    case EADDRNOTAVAIL: return fsocketError::addressInUse;
    case ENETDOWN: return fsocketError::networkDown;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case EHOSTDOWN: return fsocketError::hostUnreachable;
    case ECONNABORTED:
    case ETIMEDOUT:
    case EAGAIN: // a receive time-out
        return fsocketError::timedOut;
    case ENOBUFS:
    case ENOMEM: return fsocketError::noBuffers;
    case ECONNREFUSED: return fsocketError::connectionRefused;
    default: return fsocketError::socketFailure;
    }
}

void fsocket::setLocalAddress(uint32_t address) { boundAddress = address; }

uint32_t fsocket::getLocalAddress() { return boundAddress.load(); }

// Needs a closed fsocket. Port 0 lets the kernel choose a free port, which is what a client wants
// before connect.
void fsocket::bind(uint16_t port, bool noDelay)
{
    if (handle.load() != -1)
        throw std::logic_error("socketDescriptor not NULL in fsocket::bind");
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throwLastError();
    int one = 1;
    // A listener that restarts must not wait for the old connections' quiet time.
    if (port != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (noDelay)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a = makeAddress(boundAddress.load(), htons(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // Saved first, because close may overwrite errno.
        int e = errno;
        ::close(fd);
        throw getSocketError(e);
    }
    // Cleared before the handle is set: the other order could wipe out a shutdown aimed at the new
    // socket.
    stopped = false;
    handle = fd;
}

void fsocket::listen()
{
    int fd = handle.load();
    if (fd == -1)
        throw fsocketError::connectionLost;
    if (::listen(fd, 10) != 0)
        throwLastError();
}

// False means the listener was closed or stopped; other failures are thrown. In both cases into
// keeps the connection it had, as it is replaced only once a new one is in hand.
bool fsocket::accept(fsocket& into)
{
    for (;;) {
        int fd = handle.load();
        if (fd == -1 || stopped.load())
            return false;
        // The flag is asked for again because an accepted socket does not inherit it from the
        // listener; without it, programs started by this process would hold the connection open.
        int accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
            // A shutdown may arrive just as a connection does; the newcomer is then closed instead
            // of handed over.
            if (stopped.load()) {
                ::close(accepted);
                return false;
            }
            into.close();
            into.stopped = false;
            into.handle = accepted;
            return true;
        }
        int e = errno;
        // ECONNABORTED means that a peer gave up before it was accepted; the listener itself is
        // still good.
        if (e == EINTR || e == ECONNABORTED)
            continue;
        // A listener shut down from another thread answers EINVAL.
        if (stopped.load() || e == EINVAL || getSocketError(e) == fsocketError::connectionLost)
            return false;
        throw getSocketError(e);
    }
}

int fsocket::connect(uint32_t address, uint16_t port) { return connect(address, port, -1); }

// Answers 1 when connected and 0 when the peer refused, could not be reached or did not answer in
// time; anything else is thrown. A negative limit waits as long as the kernel does, 0 looks once
// without waiting. The descriptor stays open after a failure.
int fsocket::connect(uint32_t address, uint16_t port, int32_t timeoutMs)
{
    int fd = handle.load();
    if (fd == -1)
        throw fsocketError::connectionLost;
    sockaddr_in a = makeAddress(address, htons(port));
    // A bounded connect runs non-blocking and waits for its outcome with a deadline; the
    // socket is blocking again afterwards, for the reads and writes that follow.
    const int flags = ::fcntl(fd, F_GETFL);
    const bool bounded = timeoutMs >= 0 && flags != -1;
    if (bounded)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int e = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        e = errno;
        // An interrupted connect goes on by itself: wait for its outcome.
        if (e == EINTR || e == EINPROGRESS) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            pollfd p{fd, POLLOUT, 0};
            int r;
            for (;;) {
                int wait = -1;
                if (bounded) {
                    // Worked out again after each signal, so interruptions do not stretch the
                    // limit: of 5000 ms, a poll interrupted after 1200 goes on for 3800.
                    auto left =
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                    wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
                }
                r = ::poll(&p, 1, wait);
                if (!(r < 0 && errno == EINTR))
                    break;
            }
            // A writable socket only tells that the attempt is over. SO_ERROR tells how, and puts
            // 0 in e when the connection stands.
            socklen_t len = sizeof e;
            if (r == 0)
                e = ETIMEDOUT;
            else if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) != 0)
                e = errno;
        }
    }
    if (bounded)
        ::fcntl(fd, F_SETFL, flags);
    // A shutdown during the connect turns even a success into ECONNABORTED, which maps to timedOut
    // and so returns 0.
    if (e == 0 && stopped.load())
        e = ECONNABORTED;
    if (e == 0)
        return 1;
    fsocketError mapped = getSocketError(e);
    if (mapped == fsocketError::connectionRefused || mapped == fsocketError::timedOut || mapped == fsocketError::hostUnreachable)
        return 0;
    throw mapped;
}

namespace {
// SO_RCVTIMEO or SO_SNDTIMEO of a socket.
void setTimeout(int fd, int option, int32_t milliseconds)
{
    if (fd == -1)
        throw fsocketError::connectionLost;
    // 1500 ms becomes 1 s and 500000 µs. Zero in both fields means no limit to the kernel.
    timeval t{};
    t.tv_sec = milliseconds / 1000;
    t.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    if (::setsockopt(fd, SOL_SOCKET, option, &t, sizeof t) != 0)
        throwLastError();
}
}

void fsocket::setReceiveTimeout(int32_t milliseconds) { setTimeout(handle.load(), SO_RCVTIMEO, milliseconds); }

void fsocket::setSendTimeout(int32_t milliseconds)
{
    setTimeout(handle.load(), SO_SNDTIMEO, milliseconds);
    // Reached only when the option was accepted, since setTimeout throws otherwise. send measures
    // its progress only while this is set.
    sendBounded.store(milliseconds > 0);
}

void fsocket::setSendBuffer(int32_t bytes)
{
    const int fd = handle.load();
    if (fd == -1)
        throw fsocketError::connectionLost;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) != 0)
        throwLastError();
}

// With 60, 10 and 3, a silent peer is given up after about 60 + 3 × 10 = 90 seconds. The options
// are set one by one, so a failure midway leaves the earlier ones in force.
void fsocket::setKeepAlive(int32_t idleSeconds, int32_t intervalSeconds, int32_t probes)
{
    int fd = handle.load();
    if (fd == -1)
        throw fsocketError::connectionLost;
    int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) != 0)
        throwLastError();
}

void fsocket::close()
{
    // The exchange gives the descriptor to one caller only: a second close could otherwise hit a
    // number the kernel has since given to something else.
    int fd = handle.exchange(-1);
    if (fd != -1)
        ::close(fd);
}

void fsocket::shutdown()
{
    // Set before the descriptor is shut down, so that a thread woken by it already finds the flag.
    stopped = true;
    int fd = handle.load();
    if (fd != -1)
        ::shutdown(fd, SHUT_RDWR);
}

// Leaves the stopped flag alone: sending goes on, while a waiting receive ends with
// connectionLost.
void fsocket::shutdownReading()
{
    int fd = handle.load();
    if (fd != -1)
        ::shutdown(fd, SHUT_RD);
}

int32_t fsocket::receiveSome(void* buffer, int32_t n) { return receiveSome(buffer, n, 0); }

int32_t fsocket::peekSome(void* buffer, int32_t n) { return receiveSome(buffer, n, MSG_PEEK); }

// Returns between 1 and n bytes, and 0 only when n is below 1. The peer's orderly end is thrown as
// connectionLost, and a receive time-out arrives as EAGAIN, thrown as timedOut.
int32_t fsocket::receiveSome(void* buffer, int32_t n, int flags)
{
    if (n < 1)
        return 0;
    for (;;) {
        int fd = handle.load();
        if (fd == -1)
            throw fsocketError::connectionLost;
        ssize_t got = ::recv(fd, buffer, static_cast<size_t>(n), flags);
        if (got > 0)
            return static_cast<int32_t>(got);
        if (got == 0)
            throw fsocketError::connectionLost;
        if (errno != EINTR)
            throwLastError();
    }
}

bool fsocket::hasInput() const
{
    int fd = handle.load();
    if (fd == -1)
        return false;
    pollfd p{fd, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&p, 1, 0);
    while (ready < 0 && errno == EINTR);
    // A hang-up or an error counts as input, since a receive would then return at once rather than
    // wait.
    return ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void fsocket::receive(void* buffer, int32_t n)
{
    auto p = static_cast<char*>(buffer);
    if (n < 1 && handle.load() == -1)
        throw fsocketError::connectionLost;
    // The receive time-out applies to each round, not to the whole count. When a round throws, the
    // bytes already stored are not reported.
    while (n > 0) {
        int32_t got = receiveSome(p, n);
        p += got;
        n -= got;
    }
}

namespace {
// The bytes the kernel holds for the peer that it has not acknowledged; -1 when unknown.
int unacknowledgedBytes(int fd)
{
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
}
}

void fsocket::send(const void* bytes, int32_t n)
{
    refuseWriteUnderLock("a write to a socket");
    auto p = static_cast<const char*>(bytes);
    while (n > 0) {
        int fd = handle.load();
        // A socket closed meanwhile ends the send without an exception, and the rest is not sent.
        if (fd == -1)
            return;
        // A send that waits for room wakes only once a good part of the kernel's buffer is
        // free: a slow peer that takes bytes all along would reach the bound as if it took
        // none. A send that timed out having queued nothing fails only if the peer took nothing.
        const int before = sendBounded.load() ? unacknowledgedBytes(fd) : -1;
        // MSG_NOSIGNAL turns a write to a vanished peer into EPIPE, where SIGPIPE would by default
        // end the process.
        ssize_t sent = ::send(fd, p, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && !stopped.load()) {
                const int after = unacknowledgedBytes(fd);
                // A queue that went from 80000 to 30000 bytes shows a peer still reading, so the
                // send is tried again; 80000 both times ends in timedOut.
                if (before >= 0 && after >= 0 && after < before)
                    continue;
                throw fsocketError::timedOut;
            }
            throw fsocketError::connectionLost;
        }
        p += sent;
        n -= static_cast<int32_t>(sent);
    }
}

// The port comes back in network byte order, whereas bind and connect take it in host order. On
// false neither output is changed.
bool fsocket::localAddress(uint32_t& address, uint16_t& port) const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int fd = handle.load();
    if (fd == -1 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return false;
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return true;
}

bool fsocket::peerAddress(uint32_t& address, uint16_t& port) const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int fd = handle.load();
    if (fd == -1 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return false;
    address = a.sin_addr.s_addr;
    port = a.sin_port;
    return true;
}

std::string getHostName(uint32_t address, int timeoutMs) { return resolveAddress(address, timeoutMs).name; }

std::string addressText(uint32_t address)
{
    char text[INET_ADDRSTRLEN];
    in_addr a{};
    a.s_addr = address;
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Takes dotted IPv4 numbers only and looks up no names; address is unchanged on false.
bool parseAddress(const std::string& text, uint32_t& address)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    address = a.s_addr;
    return true;
}
