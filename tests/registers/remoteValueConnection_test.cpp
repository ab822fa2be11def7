#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "registerFixture.h"
#include "base/gbyteStream.h"
#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "network/glinkLossPace.h"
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

// A journal line's kind letter and text, without its date.
std::vector<std::string> textsOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> texts;
    for (const std::string& line : lines)
        texts.push_back(line.substr(0, 1) + " " + line.substr(line.find(" - ") + 3));
    return texts;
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
    // The silence and the probe's bounds made short: a server hangs within a second.
    void shortenBounds()
    {
        savedBounds = linkClientBounds();
        linkClientBounds().silenceMs = 300;
        linkClientBounds().probeMs = 300;
    }
    // The connection pointed at n and n + 1 (each test has addresses of its own: the tests of
    // this file may run side by side), the server listening on n, and the connection started.
    std::unique_ptr<scriptedServer> serveAt(int n)
    {
        connection->computers().setAddresses({testLinkAddress(n), testLinkAddress(n + 1)});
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
    // A subscriber accepted and told the value 1.
    std::unique_ptr<scriptedPeer> subscribedToOne(scriptedServer& server)
    {
        auto peer = acceptSubscriber(server);
        if (peer)
            sendState(*peer, linkCode::registerValue, 1);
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
    // Sends the value and waits until the register has it: the connection's thread has then
    // handed on, and noted, every answer before it.
    void answerAndWait(scriptedPeer& peer, int value)
    {
        sendState(peer, linkCode::registerValue, value);
        ASSERT_TRUE(waitUntil([&] { return seen(&gregister::state) == value && seen(&gregister::error) == 0; }));
    }
    std::vector<std::string> linesSince(size_t before)
    {
        const std::vector<std::string> lines = journal.lines();
        return textsOf(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()));
    }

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
    shortenBounds();
    auto served = serveAt(45);
    scriptedServer& server = *served;
    auto peer = subscribedToOne(server);
    ASSERT_TRUE(peer);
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
    peer = subscribedToOne(server);
    ASSERT_TRUE(peer);
    EXPECT_TRUE(waitUntil([&] { return seen(&gregister::error) == 0 && seen(&gregister::state) == 1; }));
}

// A value whose server went silent was in error on the screen only: the next shift could not
// tell from the journal that it had been blind. It is journaled once as it goes and once as it
// comes back, as a device's communications are, and the consoles that follow this one hear it.
TEST_F(remoteValueConnection, AServerThatGoesSilentIsJournaledOnceAsItGoesAndOnceAsItComesBack)
{
    shortenBounds();
    auto served = serveAt(47);
    scriptedServer& server = *served;
    auto peer = subscribedToOne(server);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return seen(&gregister::state) == 1 && seen(&gregister::error) == 0; }));
    const size_t linesBefore = journal.lines().size();

    // Hung: its probe is taken by the system but never answered. The second address does not
    // answer either: a whole pass in vain, and still one line.
    auto unanswered = server.accept();
    ASSERT_TRUE(unanswered);
    ASSERT_TRUE(waitUntil([&] { return seen(&gregister::error) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return connection->link().isPausing(); }));
    const std::string blind = "R Défaut de communications avec l'ordinateur 127.0.70.47\u00a0: valeurs de B (registre X)";
    EXPECT_EQ((std::vector<std::string>{blind}), linesSince(linesBefore));

    // It speaks again, and holds: the answers after the hold say so.
    clock.advance(gremoteStation::linkPassPause);
    peer = subscribedToOne(server);
    ASSERT_TRUE(peer);
    answerAndWait(*peer, 0);
    clock.advance(glinkLossPace::backAfterMs);
    sendState(*peer, linkCode::registerValue, 1);
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == linesBefore + 2; }));
    EXPECT_EQ((std::vector<std::string>{
                  blind, "G Rétablissement des communications avec l'ordinateur 127.0.70.47\u00a0: valeurs de B (registre X)"}),
              linesSince(linesBefore));
    // The line is forwarded once it is written.
    EXPECT_TRUE(waitUntil([&] { return journal.links.entries().size() == 2u; }))
        << journal.links.entries().size() << ": the consoles that follow this one hear both";

    // The station's close ends the connection: no fault of its server.
    stopRemoteValueConnections();
    EXPECT_EQ(linesBefore + 2, journal.lines().size());
}

// A server that is not there when the station opens: its values were never current, which is
// said once a whole pass over its addresses failed, and not again at each pass.
TEST_F(remoteValueConnection, AServerNeverReachedIsJournaledOnceAWholePassFailed)
{
    connection->computers().setAddresses({testLinkAddress(49), testLinkAddress(50)});
    EXPECT_EQ(1, startRemoteValueConnections());
    std::unique_ptr<scriptedServer> server;
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(waitUntil([&] { return connection->link().isPausing(); })) << pass;
        // It listens from the third pause on.
        if (pass == 2) {
            EXPECT_EQ(1u, journal.lines().size());
            server = std::make_unique<scriptedServer>(testLinkAddress(49));
            ASSERT_TRUE(server->bound);
        }
        clock.advance(gremoteStation::linkPassPause);
    }
    auto peer = subscribedToOne(*server);
    ASSERT_TRUE(peer);
    answerAndWait(*peer, 0);
    clock.advance(glinkLossPace::backAfterMs);
    sendState(*peer, linkCode::registerValue, 1);
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{
                  "R Défaut de communications avec l'ordinateur 127.0.70.49 ou 127.0.70.50\u00a0: valeurs de B (registre X)",
                  "G Rétablissement des communications avec l'ordinateur 127.0.70.49\u00a0: valeurs de B (registre X)"}),
              textsOf(journal.lines()));
}

// A server that answered one value and sent its end, over and over, had the journal take a pair
// of lines each time (945 in 30 s), and the consoles that follow this one too. The values are
// back only once they held: one line as they go, one as they hold, counting the links that broke
// meanwhile; and a server that goes again soon after must hold for minutes to be back.
TEST_F(remoteValueConnection, AServerThatAnswersAndEndsOverAndOverIsJournaledOnceUntilItHolds)
{
    auto served = serveAt(51);
    scriptedServer& server = *served;
    const std::string blind = "R Défaut de communications avec l'ordinateur 127.0.70.51\u00a0: valeurs de B (registre X)";
    const std::string back = "G Rétablissement des communications avec l'ordinateur 127.0.70.51\u00a0: valeurs de B (registre X)";
    // Each connection answers and ends; the next is accepted once the client took the end.
    auto bounce = [&](int times) {
        for (int i = 0; i < times; ++i) {
            auto peer = subscribedToOne(server);
            ASSERT_TRUE(peer) << i;
            peer->send({81});
            // Left open until the client took the end: closed with the client's bytes unread,
            // the connection would be reset, the end with it, and the client would pause.
            ASSERT_TRUE(peer->endedByClient()) << i;
        }
    };
    // The connection that holds: its first answer, then one after the hold.
    auto holdFor = [&](uint32_t ms) {
        auto peer = subscribedToOne(server);
        EXPECT_TRUE(peer);
        if (!peer)
            return peer;
        answerAndWait(*peer, 0);
        clock.advance(ms);
        answerAndWait(*peer, 1);
        answerAndWait(*peer, 0);
        return peer;
    };

    bounce(30);
    auto peer = holdFor(glinkLossPace::backAfterMs - 1);
    ASSERT_TRUE(peer);
    EXPECT_EQ((std::vector<std::string>{blind}), textsOf(journal.lines())) << "not back until it held";
    peer->send({81});
    peer = holdFor(glinkLossPace::backAfterMs);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{blind, back + "\u00a0; entre-temps, le branchement s'est rétabli puis rompu 30 fois"}),
              textsOf(journal.lines()));

    // Gone again soon after: said at once, but back only after minutes.
    peer->send({81});
    bounce(1);
    peer = holdFor(glinkLossPace::backAfterMs);
    ASSERT_TRUE(peer);
    EXPECT_EQ(3u, journal.lines().size());
    clock.advance(glinkLossPace::relapseMs - glinkLossPace::backAfterMs);
    answerAndWait(*peer, 1);
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 4; }));
    EXPECT_EQ((std::vector<std::string>{blind, back + "\u00a0; entre-temps, le branchement s'est rétabli puis rompu une fois"}),
              linesSince(2));
    EXPECT_TRUE(waitUntil([&] { return journal.links.entries().size() == 4u; })) << "the followers hear the same four";
}

// A connection may feed many registers: its line names the first eight, then counts the others.
TEST_F(remoteValueConnection, ALineNamesEightRegistersAndCountsTheOthers)
{
    for (int i = 1; i <= 9; ++i) {
        const std::string name = "C" + std::to_string(i);
        ASSERT_EQ(setter::complete, define(bistateRegisterType, name.c_str(),
                                           "SOURCE NETWORK2\nADDRESS 10.0.0.5\nREGISTER " + name + "\nEND\nEND\n"));
    }
    ASSERT_EQ(1u, listRemoteValueConnections().size()) << "one address list, one connection";
    journalRemoteValues(*connection, gstr("10.0.0.5"), remoteValuesNews::blind);
    EXPECT_EQ((std::vector<std::string>{"R Défaut de communications avec l'ordinateur 10.0.0.5\u00a0: valeurs de B (registre "
                                        "X), C1, C2, C3, C4, C5, C6, C7 et 2 autres"}),
              textsOf(journal.lines()));
}
