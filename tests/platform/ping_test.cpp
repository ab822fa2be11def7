/*
 * Pings addresses of the local host and checks the three answers of pingHost: 1 for a reply, 0 for
 * a wait that ran out, -1 when no ICMP socket opens. What to expect depends on the user's rights,
 * so small probes first try the sockets themselves, and tests that need one are skipped without
 * it.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/ping.h"
#include "support/unprivileged.h"

namespace {

// The number goes into the last byte, in network order: loopback(7) is 0x7F000007, 127.0.0.7.
uint32_t loopback(uint8_t n) { return htonl(0x7F000000u | n); }

bool datagramIcmpOpens()
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd == -1)
        return false;
    ::close(fd);
    return true;
}

bool someIcmpOpens()
{
    if (datagramIcmpOpens())
        return true;
    int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd == -1)
        return false;
    ::close(fd);
    return true;
}

TEST(pingHost, TheLoopbackHostAnswersEveryEchoOfAThread)
{
    if (!someIcmpOpens())
        GTEST_SKIP() << "neither a datagram nor a raw ICMP socket opens for this user";
    EXPECT_EQ(1, pingHost(loopback(1), 2000));
    EXPECT_EQ(1, pingHost(loopback(1), 2000)) << "the thread's socket serves again";
    EXPECT_EQ(1, pingHost(loopback(7), 2000));
    int onAnotherThread = 0;
    std::thread([&] { onAnotherThread = pingHost(loopback(1), 2000); }).join();
    EXPECT_EQ(1, onAnotherThread);
}

TEST(pingHost, AnOrdinaryUserGetsAnAnswerOrMinusOneAsTheDatagramSocketOpens)
{
    EXPECT_TRUE(runAsUnprivileged([] {
        // Probed after the change of user, so the expectation follows the rights under which the
        // ping runs.
        const int expected = datagramIcmpOpens() ? 1 : -1;
        // A thread of its own: the calling thread may hold the socket the super-user opened.
        int answer = 0;
        std::thread([&] { answer = pingHost(loopback(1), 2000); }).join();
        EXPECT_EQ(expected, answer);
    }));
}

TEST(pingHost, TheWaitFollowsTheClockInForce)
{
    if (!someIcmpOpens())
        GTEST_SKIP() << "neither a datagram nor a raw ICMP socket opens for this user";
    // A clock already past the time-out at the first look: the answer, however fast, is late.
    class lateClock : public gmanualClock {
    public:
        // The first look reads 0 and later ones 5000, past the 1000 ms allowed.
        uint32_t tickCount() override { return looks++ == 0 ? 0 : 5000; }
        std::atomic<int> looks{0};
    } clock;
    // The clock is a local object, so the earlier one must be put back before the test returns.
    gclock* previous = gclock::install(&clock);
    EXPECT_EQ(0, pingHost(loopback(1), 1000));
    gclock::install(previous);
}

}
