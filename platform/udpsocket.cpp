/*
 * Opens, uses and ends one IPv4 datagram socket, and lists the machine's IPv4 networks. The
 * constructor creates and binds the descriptor, and the destructor closes it. close() only marks
 * the object stopped and shuts the socket down, so a receive blocked on another thread returns
 * while the descriptor number still belongs to this object. The owner must let such a receive
 * return before destroying the object.
 */
#include "platform/udpsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/modalGuard.h"

namespace {

sockaddr_in makeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

// The bound socket, or -1 with the reason in error.
int openBound(uint16_t port, uint32_t localAddress, int& error)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    sockaddr_in a = makeAddress(localAddress, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // Read before the close below, which may set errno anew.
        error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

}

fudpSocket::fudpSocket(uint16_t port, uint32_t localAddress) : handle(openBound(port, localAddress, error)) {}

fudpSocket::~fudpSocket()
{
    if (handle != -1)
        ::close(handle);
}

// The way to learn which port the system chose when the constructor was given 0.
uint16_t fudpSocket::localPort() const
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (handle == -1 || ::getsockname(handle, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

bool fudpSocket::sendTo(const void* bytes, size_t count, uint32_t address, uint16_t port)
{
    refuseWriteUnderLock("a datagram sent");
    if (!isOpen())
        return false;
    // The system refuses a broadcast destination unless enableBroadcast() was called first.
    sockaddr_in a = makeAddress(address == 0 ? htonl(INADDR_BROADCAST) : address, port);
    for (;;) {
        ssize_t sent = ::sendto(handle, bytes, count, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (sent >= 0)
            return static_cast<size_t>(sent) == count;
        if (errno != EINTR)
            return false;
    }
}

int fudpSocket::receiveFrom(void* buffer, size_t size, uint32_t& address, uint16_t& port)
{
    for (;;) {
        if (!isOpen())
            return 0;
        sockaddr_in a{};
        socklen_t len = sizeof a;
        // MSG_TRUNC answers a datagram's whole length, so that a longer one is told apart.
        ssize_t got = ::recvfrom(handle, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        // A socket shut down by close() answers empty datagrams from then on.
        if (stopped.load())
            return 0;
        // got may exceed size: with a size of 16, a datagram of 20 bytes answers 20 and is
        // skipped. Its first bytes have still overwritten the buffer, whose content counts only
        // when 1 is returned.
        if (static_cast<size_t>(got) != size)
            continue;
        address = a.sin_addr.s_addr;
        port = ntohs(a.sin_port);
        return 1;
    }
}

bool fudpSocket::enableBroadcast()
{
    int one = 1;
    return isOpen() && ::setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) == 0;
}

void fudpSocket::close()
{
    // Set before the shutdown, so that the receive it wakes finds the mark instead of weighing the
    // empty answer as a datagram.
    stopped = true;
    // Wakes a blocked receive even on an unconnected socket, whose shutdown answers ENOTCONN.
    if (handle != -1)
        ::shutdown(handle, SHUT_RDWR);
}

// An empty result also stands for a failed query. An interface with several IPv4 addresses gives
// an entry for each.
std::vector<ipv4Network> interfaceNetworks()
{
    std::vector<ipv4Network> networks;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return networks;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
            continue;
        ipv4Network n;
        n.address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        n.mask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
        networks.push_back(n);
    }
    ::freeifaddrs(list);
    return networks;
}
