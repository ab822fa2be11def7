/*
 * Sends one echo request, then polls until the matching reply arrives or the time runs out. A
 * thread reuses its socket, so a late reply to an earlier echo may still be queued there; the
 * sequence number, drawn from a counter shared by the threads, tells it apart. Datagrams that do
 * not match are skipped, and the wait goes on with the time that remains.
 */
#include "platform/ping.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"

namespace {

constexpr char echoData[8] = {'S', 'q', 'u', 'e', 'e', 'k', '!', '\0'};

// The thread's ICMP socket, closed when the thread ends.
struct icmpSocket {
    int fd = -1;
    bool raw = false;
    bool tried = false;
    ~icmpSocket()
    {
        if (fd != -1)
            ::close(fd);
    }
    bool open()
    {
        if (!tried) {
            // Set before the outcome is known: a thread that was refused both sockets gets -1 from
            // its later pings without trying again.
            tried = true;
            fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
            if (fd == -1) {
                fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
                raw = fd != -1;
            }
        }
        return fd != -1;
    }
};

thread_local icmpSocket threadSocket;

uint16_t checksum(const void* bytes, size_t n)
{
    auto p = static_cast<const uint8_t*>(bytes);
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += static_cast<uint32_t>(p[i] << 8 | p[i + 1]);
    if (n & 1)
        sum += static_cast<uint32_t>(p[n - 1] << 8);
    // Carries are added back until none is left, and one pass may not be enough: 0x1FFFF folds to
    // 0x10000, then to 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

struct echoPacket {
    icmphdr header;
    char data[sizeof echoData];
};

// True when the datagram is the reply to our echo of that sequence (and identifier, which the
// system chooses and checks itself for a datagram socket).
bool isOurReply(const uint8_t* bytes, size_t n, bool raw, uint16_t id, uint16_t sequence, uint32_t from, uint32_t address)
{
    if (from != address)
        return false;
    if (raw) {
        if (n < sizeof(iphdr))
            return false;
        // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, and IP options make
        // the header longer. The ICMP part starts after it.
        size_t headerLength = static_cast<size_t>(bytes[0] & 0x0F) * 4;
        if (headerLength < sizeof(iphdr) || n < headerLength)
            return false;
        bytes += headerLength;
        n -= headerLength;
    }
    if (n < sizeof(echoPacket))
        return false;
    echoPacket reply;
    // Copied out because the bytes at this offset need not be aligned for the header's fields.
    std::memcpy(&reply, bytes, sizeof reply);
    if (reply.header.type != ICMP_ECHOREPLY || ntohs(reply.header.un.echo.sequence) != sequence)
        return false;
    if (raw && ntohs(reply.header.un.echo.id) != id)
        return false;
    return std::memcmp(reply.data, echoData, sizeof echoData) == 0;
}

}

int pingHost(uint32_t address, uint32_t timeoutMs)
{
    icmpSocket& s = threadSocket;
    if (!s.open())
        return -1;
    static std::atomic<uint16_t> nextSequence{1};
    const uint16_t sequence = nextSequence++;
    const uint16_t id = static_cast<uint16_t>(::getpid());

    echoPacket packet{};
    packet.header.type = ICMP_ECHO;
    packet.header.un.echo.id = htons(id);
    packet.header.un.echo.sequence = htons(sequence);
    std::memcpy(packet.data, echoData, sizeof echoData);
    // Computed last, while the checksum field is still zero; a field changed after this would make
    // the sum wrong.
    packet.header.checksum = htons(checksum(&packet, sizeof packet));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    ssize_t sent;
    do
        sent = ::sendto(s.fd, &packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof packet))
        return 0; // the host cannot be reached: as silent

    gclock& clock = gclock::current();
    const uint32_t start = clock.tickCount();
    for (;;) {
        // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32.
        const uint32_t waited = clock.tickCount() - start;
        if (waited >= timeoutMs)
            return 0;
        const uint32_t step = std::min(timeoutMs - waited, clock.longestBlindWait());
        pollfd p{s.fd, POLLIN, 0};
        // The cap keeps the int from going negative, which poll would take as no time limit.
        int r = ::poll(&p, 1, static_cast<int>(std::min<uint32_t>(step, 0x7FFFFFFF)));
        if (r < 0 && errno != EINTR)
            return 0;
        if (r <= 0)
            continue;
        uint8_t buffer[1024];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // Readiness reported by poll does not guarantee a datagram, and a blocking read could
        // outlast the time-out.
        ssize_t got = ::recvfrom(s.fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (got <= 0)
            continue;
        // An answer that came after the time-out is none.
        if (clock.tickCount() - start > timeoutMs)
            return 0;
        if (isOurReply(buffer, static_cast<size_t>(got), s.raw, id, sequence, from.sin_addr.s_addr, address))
            return 1;
    }
}
