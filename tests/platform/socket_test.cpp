#include <gtest/gtest.h>

#include "platform/socket.h"
#include "support/fakeResolver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

uint32_t loopback(const char* text)
{
    uint32_t a = 0;
    EXPECT_TRUE(parseAddress(text, a)) << text;
    return a;
}

// Binds every socket of the test to one loopback address and restores "any" afterwards.
class boundTo {
public:
    // The address belongs to the class, not to one socket, and the destructor sets 0 rather than
    // the former value, so two of these must not be nested. A socket already bound keeps its
    // address when the scope ends.
    explicit boundTo(const char* text) { fsocket::setLocalAddress(loopback(text)); }
    ~boundTo() { fsocket::setLocalAddress(0); }
};

uint16_t boundPort(const fsocket& s)
{
    uint32_t a = 0;
    uint16_t p = 0;
    EXPECT_TRUE(s.localAddress(a, p));
    // Turned to host order, the form in which the tests hand a port to bind and connect.
    return ntohs(p);
}

template <typename F>
fsocketError thrownBy(F f)
{
    try {
        f();
    } catch (fsocketError e) {
        return e;
    }
    // Code 0 marks a call that returned without throwing. An exception of another type is not
    // caught above and fails the test by itself.
    return fsocketError{0};
}

}

TEST(socketErrors, SystemErrorsMapToTheirNames)
{
    // Several system errors share one name, and those without a name of their own, 0 included,
    // become socketFailure.
    const struct {
        int errorNumber;
        fsocketError expected;
    } rows[] = {
        {ECONNREFUSED, fsocketError::connectionRefused},
        {ETIMEDOUT, fsocketError::timedOut},
        {ECONNABORTED, fsocketError::timedOut},
        {ENETUNREACH, fsocketError::hostUnreachable},
        {EAGAIN, fsocketError::timedOut},
        {EHOSTUNREACH, fsocketError::hostUnreachable},
        {EADDRINUSE, fsocketError::addressInUse},
        {EADDRNOTAVAIL, fsocketError::addressInUse},
        {EMFILE, fsocketError::tooManySockets},
        {ECONNRESET, fsocketError::connectionLost},
        {EPIPE, fsocketError::connectionLost},
        {ENETDOWN, fsocketError::networkDown},
        {ENOBUFS, fsocketError::noBuffers},
        {EACCES, fsocketError::socketFailure},
        {EINVAL, fsocketError::socketFailure},
        {0, fsocketError::socketFailure},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, getSocketError(row.errorNumber)) << row.errorNumber;
    // Pins the numbers themselves, so that reordering the enumerators is noticed.
    EXPECT_EQ(4, static_cast<int>(getSocketError(ECONNREFUSED)));
    EXPECT_EQ(10, static_cast<int>(getSocketError(EHOSTUNREACH)));
}

TEST(socket, WithoutASocketConnectAndListenThrowAndSendDoesNothing)
{
    // No bind has been made, and it is bind that opens the socket. Without it, send returns
    // quietly and accept answers false, while the other calls throw.
    fsocket s;
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(fsocketError::connectionLost, thrownBy([&] { s.connect(loopback("127.0.0.1"), 8700); }));
    EXPECT_EQ(fsocketError::connectionLost, thrownBy([&] { s.listen(); }));
    EXPECT_EQ(fsocketError::connectionLost, thrownBy([&] {
                  char b;
                  s.receive(&b, 1);
              }));
    s.send("abc", 3);
    fsocket into;
    EXPECT_FALSE(s.accept(into));
}

TEST(socket, BindingTwiceIsABrokenRule)
{
    boundTo address("127.0.0.2");
    fsocket s;
    s.bind(0, true);
    EXPECT_TRUE(s.isOpen());
    // A logic_error, not an fsocketError: code that handles network failures by catching
    // fsocketError does not catch this.
    EXPECT_THROW(s.bind(0, false), std::logic_error);
}

TEST(socket, ConnectToAClosedPortAnswersZero)
{
    boundTo address("127.0.0.2");
    uint16_t closedPort;
    {
        // The probe takes a free port number and gives it up at the end of the block, without ever
        // listening. The refusal then comes back from connect as 0 and is not thrown.
        fsocket probe;
        probe.bind(0, false);
        closedPort = boundPort(probe);
    }
    fsocket s;
    s.bind(0, true);
    EXPECT_EQ(0, s.connect(loopback("127.0.0.3"), closedPort));
}

TEST(socket, ClientsBindToTheListenAddressSoThatPeersSeeIt)
{
    fsocket listener;
    {
        boundTo address("127.0.0.3");
        listener.bind(0, false);
        listener.listen();
    }
    const uint16_t port = boundPort(listener);
    boundTo address("127.0.0.2");
    fsocket client;
    client.bind(0, true);
    ASSERT_EQ(1, client.connect(loopback("127.0.0.3"), port));
    fsocket served;
    ASSERT_TRUE(listener.accept(served));
    uint32_t peer = 0;
    uint16_t peerPort = 0;
    ASSERT_TRUE(served.peerAddress(peer, peerPort));
    EXPECT_EQ("127.0.0.2", addressText(peer));

    served.send("hello", 5);
    char got[5];
    client.receive(got, 5);
    EXPECT_EQ(std::string("hello"), std::string(got, 5));
    served.close();
    // The five bytes sent were already read, so this receive meets the end of the stream, which
    // counts as a lost connection.
    EXPECT_EQ(fsocketError::connectionLost, thrownBy([&] { client.receive(got, 1); }));
    // The peer is gone: sending fails as a lost connection, never as a signal.
    EXPECT_EQ(fsocketError::connectionLost, thrownBy([&] {
                  // The first send after the peer's close can still succeed, since the system
                  // takes the byte before the peer's reset arrives. The loop goes on until one
                  // throws.
                  for (int i = 0; i < 100; ++i)
                      client.send("x", 1);
              }));
}

TEST(socket, TwoConsolesListenOnTheSamePortAtTheirOwnAddresses)
{
    // The first takes a free port; the second the same port at its own address.
    fsocket first, second;
    {
        boundTo address("127.0.0.2");
        first.bind(0, false);
        first.listen();
    }
    const uint16_t port = boundPort(first);
    {
        boundTo address("127.0.0.3");
        second.bind(port, false);
        second.listen();
    }
    {
        boundTo address("127.0.0.2");
        fsocket third;
        // Both calls are inside, so the clash counts whichever of them reports it.
        EXPECT_EQ(fsocketError::addressInUse, thrownBy([&] {
                      third.bind(port, false);
                      third.listen();
                  }));
    }
    fsocket client;
    // No boundTo is in force here, so the client binds to any address. Only the port is shared by
    // the two listeners: the accept on second shows that the address chose between them.
    client.bind(0, false);
    EXPECT_EQ(1, client.connect(loopback("127.0.0.3"), port));
    fsocket served;
    EXPECT_TRUE(second.accept(served));
}

TEST(socket, ShutdownWakesABlockedAcceptAndReceiveAtOnce)
{
    boundTo address("127.0.0.2");
    fsocket listener;
    listener.bind(0, false);
    listener.listen();
    auto accepted = std::async(std::launch::async, [&] {
        fsocket into;
        return listener.accept(into);
    });
    // A timeout means that accept has not returned before the shutdown.
    EXPECT_EQ(std::future_status::timeout, accepted.wait_for(std::chrono::milliseconds(20)));
    listener.shutdown();
    ASSERT_EQ(std::future_status::ready, accepted.wait_for(std::chrono::seconds(5)));
    EXPECT_FALSE(accepted.get());
    // Closed only once the accepting thread has its answer, so the descriptor is not released
    // under a call still using it.
    listener.close();
    EXPECT_FALSE(listener.isOpen());

    fsocket server;
    server.bind(0, false);
    server.listen();
    fsocket client;
    client.bind(0, false);
    // Nobody calls accept on the server: the system completes the connection in the listen queue,
    // and the client's receive then has nothing to read.
    ASSERT_EQ(1, client.connect(loopback("127.0.0.2"), boundPort(server)));
    auto received = std::async(std::launch::async, [&] {
        char b;
        return thrownBy([&] { client.receive(&b, 1); });
    });
    EXPECT_EQ(std::future_status::timeout, received.wait_for(std::chrono::milliseconds(20)));
    client.shutdown();
    ASSERT_EQ(std::future_status::ready, received.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(fsocketError::connectionLost, received.get());
}

TEST(socket, AddressTextsRoundTrip)
{
    uint32_t a = 0;
    ASSERT_TRUE(parseAddress("192.168.1.2", a));
    // The address is kept in network byte order: bytes C0 A8 01 02 in memory, which a
    // little-endian machine reads as 0x0201A8C0.
    EXPECT_EQ(0x0201A8C0u, a);
    EXPECT_EQ("192.168.1.2", addressText(a));
    // Four parts of at most 255 are required, with nothing before them; a short form is not
    // completed and a name is not looked up.
    for (const char* bad : {"", "192.168.1", "1.2.3.256", "localhost", " 1.2.3.4"})
        EXPECT_FALSE(parseAddress(bad, a)) << bad;
}

TEST(socket, HostNameLookUpIsBounded)
{
    // A name service that never answers: the look-up gives up at the end of its own wait, with
    // no name (the service would have kept it for ever); one that answers gives the name.
    fakeResolver names;
    names.hangAddress("127.0.0.1");
    EXPECT_EQ("", getHostName(loopback("127.0.0.1"), 200));
    names.reverseOnly("127.0.0.2", "console-b");
    // The hanging case spends its whole limit, so that one is short; 10000 leaves the answering
    // service ample room on a slow machine.
    EXPECT_EQ("console-b", getHostName(loopback("127.0.0.2"), 10000));
}
