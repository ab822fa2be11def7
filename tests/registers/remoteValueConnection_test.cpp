#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

#include "registerFixture.h"
#include "base/gbyteStream.h"
#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "network/gremoteStation.h"
#include "network/gremoteValueConnections.h"
#include "platform/clock.h"
#include "support/scriptedLinkServer.h"
#include "support/streamBytes.h"
#include "support/waitUntil.h"

namespace {

std::mutex attemptsLock;
std::vector<int32_t> attempts;

void noteAttempt(gremoteStation&, int32_t entry)
{
    std::lock_guard<std::mutex> hold(attemptsLock);
    attempts.push_back(entry);
}

std::vector<int32_t> entriesTried()
{
    std::lock_guard<std::mutex> hold(attemptsLock);
    return attempts;
}

// A bistate register that reads X of another computer, whose connection the test points at the
// scripted server's addresses.
class remoteValueConnection : public registerTest {
protected:
    remoteValueConnection()
    {
        previousClock = gclock::install(&clock);
        EXPECT_EQ(setter::complete,
                  define(bistateRegisterType, "B", "SOURCE NETWORK2\nADDRESS 10.0.0.5\nREGISTER X\nEND\nEND\n", &b));
        connection = listRemoteValueConnections().front();
        EXPECT_TRUE(startRequestQueue());
        std::lock_guard<std::mutex> hold(attemptsLock);
        attempts.clear();
        observeLinkAttempts(noteAttempt);
    }
    ~remoteValueConnection() override
    {
        stopRemoteValueConnections();
        // The connections' threads read the bounds: a test's own go back once they stopped.
        if (savedBounds)
            linkClientBounds() = *savedBounds;
        observeLinkAttempts(nullptr);
        stopRequestQueue();
        flushRequestQueue();
        gclock::install(previousClock);
    }
    std::optional<glinkClientBounds> savedBounds;
    // The connection pointed at n and n + 1 (each test has addresses of its own: the tests of
    // this file may run side by side), the server listening on n, and the connection started.
    std::unique_ptr<scriptedServer> serveAt(int n)
    {
        connection->setAddresses({testLinkAddress(n), testLinkAddress(n + 1)});
        auto server = std::make_unique<scriptedServer>(testLinkAddress(n));
        EXPECT_TRUE(server->bound);
        EXPECT_EQ(1, startRemoteValueConnections());
        return server;
    }
    // The connection's opening and its one subscription, as the server reads them.
    std::unique_ptr<scriptedPeer> acceptSubscriber(scriptedServer& server)
    {
        auto peer = server.accept();
        if (!peer)
            return nullptr;
        EXPECT_EQ((std::vector<uint8_t>{6, 0, 0, 2, 0x59}), peer->read(5));
        peer->send({0, 0, 2, 0x59});
        gmemoryStream expected;
        expected.writeByte(0); // bistate
        gstr("X").writeTo(expected);
        expected.writeByte(4);
        const std::vector<uint8_t> subscription = bytesOf(expected);
        EXPECT_EQ(subscription, peer->read(subscription.size()));
        return peer;
    }
    void sendState(scriptedPeer& peer, uint8_t code, int value = -1)
    {
        gmemoryStream message;
        message.writeByte(code);
        gstr("X").writeTo(message);
        if (value >= 0)
            message.writeByte(static_cast<uint8_t>(value));
        peer.send(bytesOf(message));
    }
    int32_t seen(std::atomic<int32_t> gregister::*field) { return (b->*field).load(); }

    gmanualClock clock;
    gclock* previousClock = nullptr;
    gregister* b = nullptr;
    gremoteStation* connection = nullptr;
};

}

TEST_F(remoteValueConnection, SubscribesAppliesAnswersAndAfterTheEndTellsTheLossBeforeItReconnects)
{
    auto served = serveAt(41);
    scriptedServer& server = *served;
    auto peer = acceptSubscriber(server);
    ASSERT_TRUE(peer);

    sendState(*peer, linkCode::registerValue, 1);
    EXPECT_TRUE(waitUntil([&] { return seen(&gregister::state) == 1; }));
    sendState(*peer, linkCode::registerError);
    EXPECT_TRUE(waitUntil([&] { return seen(&gregister::error) == 1; }));
    sendState(*peer, linkCode::registerValue, 0);
    EXPECT_TRUE(waitUntil([&] { return seen(&gregister::state) == 0 && seen(&gregister::error) == 0; }));

    peer->send({81});
    peer = server.accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(1, seen(&gregister::error)) << "the register heard of the loss before the next connection";
    EXPECT_EQ((std::vector<int32_t>{0, 0}), entriesTried()) << "the server's end: the first address at once";
    EXPECT_EQ(0u, clock.tickCount());
}

TEST_F(remoteValueConnection, ClosingWaitsForTheThreadsAndAnUnknownNameIsALoss)
{
    auto served = serveAt(43);
    scriptedServer& server = *served;
    auto peer = acceptSubscriber(server);
    ASSERT_TRUE(peer);
    gmemoryStream unknown;
    unknown.writeByte(linkCode::registerValue);
    gstr("Inconnu").writeTo(unknown);
    unknown.writeByte(1);
    peer->send(bytesOf(unknown));
    EXPECT_TRUE(peer->closedByClient());
    ASSERT_TRUE(waitUntil([&] { return entriesTried().size() >= 2; }));
    EXPECT_EQ((std::vector<int32_t>{0, 1}), entriesTried()) << "a fault: the next address";

    stopRemoteValueConnections();
    EXPECT_EQ(0, remoteValueThreadCount());
    EXPECT_TRUE(listRemoteValueConnections().empty());
}

// A remote value of a server that hangs (stopped, its connection still open) stayed current as
// long as it hung. A server silent for the bound is asked whether it is alive: one that answers
// keeps its values, one that does not has them read as unknown until it speaks again.
TEST_F(remoteValueConnection, AQuietServerThatAnswersKeepsItsValuesAndOneThatHangsLosesThemUntilItSpeaks)
{
    savedBounds = linkClientBounds();
    linkClientBounds().silenceMs = 300;
    linkClientBounds().probeMs = 300;
    auto served = serveAt(45);
    scriptedServer& server = *served;
    auto peer = acceptSubscriber(server);
    ASSERT_TRUE(peer);
    sendState(*peer, linkCode::registerValue, 1);
    EXPECT_TRUE(waitUntil([&] { return seen(&gregister::state) == 1 && seen(&gregister::error) == 0; }));

    // Quiet, and alive: it answers the version on a connection of its own.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(server.answerVersionProbe()) << i;
    EXPECT_EQ(0, seen(&gregister::error));
    EXPECT_EQ(1u, entriesTried().size()) << "the same connection all along";

    // Hung: its probe is taken by the system but never answered.
    auto unanswered = server.accept();
    ASSERT_TRUE(unanswered);
    EXPECT_TRUE(waitUntil([&] { return seen(&gregister::error) == 1; })) << "the value is not current";
    EXPECT_TRUE(peer->closedByClient());

    // It speaks again: the next connection subscribes and the value comes back.
    ASSERT_TRUE(waitUntil([&] { return connection->link().isPausing(); })) << "the second address tried, in vain";
    clock.advance(gremoteStation::linkPassPause);
    peer = acceptSubscriber(server);
    ASSERT_TRUE(peer);
    sendState(*peer, linkCode::registerValue, 1);
    EXPECT_TRUE(waitUntil([&] { return seen(&gregister::error) == 0 && seen(&gregister::state) == 1; }));
}
