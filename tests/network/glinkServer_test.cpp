// The link server on a loopback address of its own, with raw sockets as its peers: what each
// kind byte gets under the security switches, the limits on connections, the bounds on the
// first byte and on the whole opening, and that the close leaves no session thread behind.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <iterator>
#include <string>
#include <thread>

#include "definition/gdatabaseTableType.h"
#include "network/glinkSession.h"
#include "network/gnetworkSecurity.h"
#include "network/gpeerLinePace.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/socket.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "script/sclRemoteCommands.h"
#include "script/sclThreadTask.h"
#include "station/gstationReader.h"
#include "support/manualClockScope.h"
#include "support/recordingLinkSession.h"
#include "support/scriptedLinkServer.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// Each test's server listens on an address of its own: ctest runs them side by side.
uint32_t serverAddress = testLinkAddress(71);
const uint32_t peerAddressA = testLinkAddress(72);
const uint32_t peerAddressB = testLinkAddress(73);

// A peer connected from the address to the server's port; null when the connect failed.
// receiveBuffer: the peer's receive buffer in bytes (0: the system's).
std::unique_ptr<scriptedPeer> connectFrom(uint32_t from, int receiveBuffer = 0)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = from;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(linkPort);
    remote.sin_addr.s_addr = serverAddress;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<scriptedPeer>(fd);
}

// A remote request: its number, the program's name, no parameters.
linkBytes remoteRequest(uint8_t kind, int32_t number, const char* program)
{
    return bytesOf([&](gbyteStream& s) {
        s.writeByte(kind);
        s.writeInt32(number);
        gstr(program).writeTo(s);
        s.writeInt32(0);
    });
}

// The reply a refused request gets: code 3, its number, the status, a text and 0.
void expectNotGranted(scriptedPeer& peer, int32_t number)
{
    std::vector<uint8_t> head = peer.read(6);
    ASSERT_EQ(6u, head.size());
    gmemoryStream in;
    in.setBytes(head.data(), head.size());
    EXPECT_EQ(3, in.readByte());
    EXPECT_EQ(number, in.readInt32());
    EXPECT_EQ(3, in.readByte()) << "not granted";
    std::vector<uint8_t> length = peer.read(4);
    ASSERT_EQ(4u, length.size());
    const uint32_t textLength = (static_cast<uint32_t>(length[2]) << 8 | length[3]);
    EXPECT_EQ(textLength, peer.read(textLength).size());
    EXPECT_EQ(std::vector<uint8_t>{0}, peer.read(1));
}

class linkServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const char* const names[] = {
            "refusedKindsAreClosedWithoutAByte",
            "remoteRequestsAreServedWithoutAllowConnectButNotGrantedWithoutAllowRtsRequests",
            "requestsAreNotGrantedWhereEveryConnectionMustSignOn",
            "aSilentPeerIsClosedOnceTheKindByteIsLate",
            "connectionsBeyondTheLimitsAreClosedAtOnce",
            "startingTwiceRunsOneServerAndStoppingEndsIt",
            "theCloseCutsSessionsOfEveryKindAndWaitsForTheirThreads",
            "stoppingTellsPeersThatKnowItsByteCutsOlderOnesAndTheCloseNoticeIsForViewersAlone",
            "aPeerStillInItsHandshakeWhenTheServerStopsIsToldOnceListed",
            "aViewerThatNeverReadsHoldsNoWriterAndIsCutOnceWhileTheOthersGetEverything",
            "aSilentViewerIsClosedAfterTheIdleBoundWhileAnIdleOneHearsTheHeartbeat",
            "anonymousSessionsAreFewerPerAddressAndAConfiguredFollowerAlwaysGetsAPlace",
            "aRemoteValuePeerSignsOnWhereAViewerMust",
            "aPeerThatDoesNotGiveItsOpeningWholeInTimeIsClosedWhateverItSends",
            "aPeerPastTheAnonymousShareThatWillNotSignOnIsClosedBeforeItsOpeningAndJournaledOncePerPace",
            "peersThatNeverSignOnCannotKeepTheLastPlacesFromOneThatDoes",
            "aLargeStationsStatesGoAsTheViewerTakesThemAndLeaveSmallBuffers",
            "aViewerCutAgainAndAgainIsJournaledWithWhyOncePerPaceWhateverItDoesBetween",
        };
        constexpr int known = static_cast<int>(std::size(names));
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        int n = 0;
        while (n < known && name != names[n])
            ++n;
        ASSERT_LT(n, known) << "a new test takes an address of its own";
        serverAddress = testLinkAddress(74 + n);
        previousAddress = fsocket::getLocalAddress();
        fsocket::setLocalAddress(serverAddress);
        saved = linkServerLimits();
        previousSessions = gregisterLinkSessions::current();
        previousStatements = sclRemoteCommands::installed();
        installLinkServer();
        AllowConnect = 1;
        AllowRtsRequests = 0;
        AuthenticateAllKinds = 0;
        // The lines about peers are paced by address: each test starts from a console that wrote none.
        linkSessions().forgetPacedLines();
        startLinkServer();
        std::unique_ptr<scriptedPeer> probe;
        ASSERT_TRUE(waitUntil([&] { return (probe = connectFrom(peerAddressA)) != nullptr; }));
        // Served and gone: the tests count the sessions from 0.
        probe->send({7});
        ASSERT_TRUE(probe->closedByClient());
        ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 0; }));
    }
    void TearDown() override
    {
        stopLinkServer();
        closeLinkSessions();
        EXPECT_EQ(0, static_cast<int32_t>(linkSessionThreads()));
        linkServerLimits() = saved;
        AllowConnect = 1;
        AllowRtsRequests = 0;
        ConnectAuthentication = 0;
        fsocket::setLocalAddress(previousAddress);
        gregisterLinkSessions::install(previousSessions);
        sclRemoteCommands::install(previousStatements);
    }

    testJournal journal;
    glinkServerLimits saved;
    uint32_t previousAddress = 0;
    gregisterLinkSessions* previousSessions = nullptr;
    sclRemoteCommands* previousStatements = nullptr;
};

TEST_F(linkServer, refusedKindsAreClosedWithoutAByte)
{
    struct refusal {
        uint8_t kind;
        int32_t allowConnect;
        int32_t allowRtsRequests;
    };
    const refusal cases[] = {
        {0, 1, 1}, {7, 1, 1}, {255, 1, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {6, 0, 1}, {3, 1, 0},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " AllowConnect " << c.allowConnect << " AllowRtsRequests "
                                        << c.allowRtsRequests);
        AllowConnect = c.allowConnect;
        AllowRtsRequests = c.allowRtsRequests;
        std::unique_ptr<scriptedPeer> peer = connectFrom(peerAddressA);
        ASSERT_TRUE(peer);
        peer->send({c.kind});
        EXPECT_TRUE(peer->closedByClient()) << "closed, and nothing sent before";
    }
    // Only the refused remote command says who asked.
    std::vector<std::string> lines = journal.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::string::npos, lines.back().find("Connexion de télécommande de 127.0.70.72 refusée"));
}

TEST_F(linkServer, remoteRequestsAreServedWithoutAllowConnectButNotGrantedWithoutAllowRtsRequests)
{
    AllowConnect = 0;
    std::unique_ptr<scriptedPeer> single = connectFrom(peerAddressA);
    ASSERT_TRUE(single);
    single->send(remoteRequest(4, 41, "LIRE"));
    expectNotGranted(*single, 41);
    EXPECT_TRUE(single->closedByClient()) << "one request, and no end mark on kind 4";

    // Several requests on one connection: the refused one is marked done, then the
    // connection ends because remote requests are not allowed.
    sclThreadTask::resetBookkeeping();
    std::unique_ptr<scriptedPeer> several = connectFrom(peerAddressA);
    ASSERT_TRUE(several);
    several->send(remoteRequest(5, 42, "LIRE"));
    expectNotGranted(*several, 42);
    EXPECT_EQ((bytesOf([](gbyteStream& s) {
                  s.writeByte(2);
                  s.writeInt32(42);
              })),
              several->read(5));
    EXPECT_TRUE(several->closedByClient());
    sclThreadTask::endTasks();

    // The second refusal of that address is counted, within the pace of the first's line.
    std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Télécommande «\u00a0LIRE\u00a0» demandée par 127.0.70.72 refusée")) << lines[0];
}

TEST_F(linkServer, requestsAreNotGrantedWhereEveryConnectionMustSignOn)
{
    AllowRtsRequests = 1;
    AuthenticateAllKinds = 1;
    std::unique_ptr<scriptedPeer> peer = connectFrom(peerAddressA);
    ASSERT_TRUE(peer);
    peer->send(remoteRequest(4, 9, "LIRE"));
    expectNotGranted(*peer, 9);
    AuthenticateAllKinds = 0;
}

// The values are what a viewer gets: a remote-value peer is asked to sign on where a viewer is,
// whatever AuthenticateAllKinds says. It used to be given every value unasked.
TEST_F(linkServer, aRemoteValuePeerSignsOnWhereAViewerMust)
{
    const struct {
        int32_t connectAuthentication;
        int32_t allKinds;
        bool asked;
    } rows[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}, {1, 1, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "ConnectAuthentication " << row.connectAuthentication << " AuthenticateAllKinds "
                                        << row.allKinds);
        ConnectAuthentication = row.connectAuthentication;
        AuthenticateAllKinds = row.allKinds;
        std::unique_ptr<scriptedPeer> peer = connectFrom(peerAddressA);
        ASSERT_TRUE(peer);
        // The version, then at once the watch list's end in place of a sign-on packet.
        peer->send(bytesOf([](gbyteStream& s) {
            s.writeByte(6);
            s.writeInt32(gbyteStream::ownVersion);
            s.writeByte(4);
        }));
        linkBytes expected = bytesOf([](gbyteStream& s) { s.writeInt32(gbyteStream::ownVersion); });
        if (row.asked)
            expected.push_back('4');
        EXPECT_EQ(expected, peer->read(expected.size()));
        if (row.asked)
            EXPECT_TRUE(peer->closedByClient()) << "no sign-on, no values";
        else
            EXPECT_FALSE(peer->closedByClient(200)) << "watching";
    }
}

TEST_F(linkServer, aSilentPeerIsClosedOnceTheKindByteIsLate)
{
    linkServerLimits().kindByteMs = 200;
    std::unique_ptr<scriptedPeer> peer = connectFrom(peerAddressA);
    ASSERT_TRUE(peer);
    EXPECT_TRUE(peer->closedByClient(10000));
}

TEST_F(linkServer, connectionsBeyondTheLimitsAreClosedAtOnce)
{
    struct limit {
        int32_t sessions;
        int32_t fromOneAddress;
        uint32_t lastFrom; // the connection beyond a limit
    };
    // Beyond the limit of one address, and beyond the total from another address.
    const limit cases[] = {{64, 2, peerAddressA}, {2, 8, peerAddressB}};
    for (const limit& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sessions << " sessions, " << c.fromOneAddress << " from one address");
        linkServerLimits().sessions = c.sessions;
        linkServerLimits().fromOneAddress = c.fromOneAddress;
        // The first two wait for their kind byte and hold their places.
        std::unique_ptr<scriptedPeer> first = connectFrom(peerAddressA);
        std::unique_ptr<scriptedPeer> second = connectFrom(peerAddressA);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 2; }));
        std::unique_ptr<scriptedPeer> beyond = connectFrom(c.lastFrom);
        ASSERT_TRUE(beyond);
        EXPECT_TRUE(beyond->closedByClient());
        EXPECT_FALSE(first->closedByClient(50));
        // A place freed is given again.
        first->send({0});
        EXPECT_TRUE(first->closedByClient());
        ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 1; }));
        std::unique_ptr<scriptedPeer> again = connectFrom(c.lastFrom);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->closedByClient(50));
        closeLinkSessions();
    }
}

TEST_F(linkServer, startingTwiceRunsOneServerAndStoppingEndsIt)
{
    startLinkServer();
    EXPECT_EQ(1, isLinkServerRunning());
    std::unique_ptr<scriptedPeer> peer = connectFrom(peerAddressA);
    ASSERT_TRUE(peer);
    peer->send({7});
    EXPECT_TRUE(peer->closedByClient());
    EXPECT_EQ(1, isLinkServerRunning()) << "a second server thread would have failed to listen and said stopped";
    stopLinkServer();
    EXPECT_EQ(0, isLinkServerRunning());
    EXPECT_FALSE(connectFrom(peerAddressA));
    startLinkServer();
    EXPECT_TRUE(waitUntil([] { return connectFrom(peerAddressA) != nullptr; }));
}

TEST_F(linkServer, theCloseCutsSessionsOfEveryKindAndWaitsForTheirThreads)
{
    AllowRtsRequests = 1;
    // A remote command and a remote-value peer in the middle of their opening, and a peer that
    // has not said what it wants: none of them is in the list the close waits for.
    std::unique_ptr<scriptedPeer> command = connectFrom(peerAddressA);
    std::unique_ptr<scriptedPeer> values = connectFrom(peerAddressA);
    std::unique_ptr<scriptedPeer> silent = connectFrom(peerAddressB);
    ASSERT_TRUE(command && values && silent);
    command->send({3});
    values->send({6});
    ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 3; }));
    linkServerLimits().closeWaitMs = 100;
    stopLinkServer();
    closeLinkSessions();
    EXPECT_EQ(0, static_cast<int32_t>(linkSessionThreads()));
    EXPECT_TRUE(command->closedByClient(2000));
    EXPECT_TRUE(values->closedByClient(2000));
    EXPECT_TRUE(silent->closedByClient(2000));
}

TEST_F(linkServer, stoppingTellsPeersThatKnowItsByteCutsOlderOnesAndTheCloseNoticeIsForViewersAlone)
{
    // Two remote-value peers with empty watch lists, one of a version that knows the byte 81.
    auto watcher = [](int32_t version) {
        std::unique_ptr<scriptedPeer> peer = connectFrom(peerAddressA);
        peer->send(bytesOf([&](gbyteStream& s) {
            s.writeByte(6);
            s.writeInt32(version);
            s.writeByte(4);
        }));
        EXPECT_EQ(4u, peer->read(4).size()) << "the server's version";
        return peer;
    };
    std::unique_ptr<scriptedPeer> knows = watcher(601);
    std::unique_ptr<scriptedPeer> older = watcher(515);
    ASSERT_TRUE(waitUntil([] {
        int32_t watching = 0;
        linkSessions().forEach(glinkSessionRegistry::kind::remoteValues, [&](glinkSession& session) {
            watching += session.state.load() == gregisterLinkSession::following;
        });
        return watching == 2;
    }));

    notifyStationClosing();
    stopLinkServer();
    EXPECT_EQ(std::vector<uint8_t>{81}, knows->read(1)) << "no 34 before it: a watcher is no viewer";
    EXPECT_TRUE(older->closedByClient());
    // The peer that was told keeps its link until the close cuts it, after the bounded wait.
    linkServerLimits().closeWaitMs = 100;
    closeLinkSessions();
    EXPECT_TRUE(knows->closedByClient(2000));
}

TEST_F(linkServer, aPeerStillInItsHandshakeWhenTheServerStopsIsToldOnceListed)
{
    // Accepted, then the stop goes by while the server waits for the peer's version.
    std::unique_ptr<scriptedPeer> peer = connectFrom(peerAddressA);
    ASSERT_TRUE(peer);
    peer->send({6});
    ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 1; }));
    stopLinkServer();
    peer->send(bytesOf([](gbyteStream& s) {
        s.writeInt32(601);
        s.writeByte(4);
    }));
    EXPECT_EQ(4u, peer->read(4).size()) << "the server's version";
    EXPECT_EQ(std::vector<uint8_t>{81}, peer->read(1)) << "no watched state after the stop";
    linkServerLimits().closeWaitMs = 100;
    closeLinkSessions();
    EXPECT_TRUE(peer->closedByClient(2000));
}

// A viewer's opening: kind 2, version 601, the station from its cache, every journal entry.
linkBytes viewerOpening()
{
    return bytesOf([](gbyteStream& s) {
        s.writeByte(2);
        s.writeInt32(601);
        s.writeByte(0);
        s.writeByte(0);
    });
}

// What the server answers that opening: its offer, its version, a reserved byte, the stamp and
// the signed-on user (nobody).
constexpr size_t openingAnswer = 1 + 4 + 1 + 20 + 1;

// The listed viewers, once there are that many logged on.
bool viewersListed(int32_t count)
{
    return waitUntil([count] {
        int32_t on = 0;
        linkSessions().forEach(glinkSessionRegistry::kind::viewer,
                               [&](glinkSession& session) { on += session.state.load() == gregisterLinkSession::loggedOn; });
        return on == count;
    });
}

TEST_F(linkServer, aViewerThatNeverReadsHoldsNoWriterAndIsCutOnceWhileTheOthersGetEverything)
{
    linkServerLimits().outbox = {size_t{256} << 10, 2000};
    std::unique_ptr<scriptedPeer> reader = connectFrom(peerAddressB);
    ASSERT_TRUE(reader);
    reader->send(viewerOpening());
    ASSERT_EQ(openingAnswer, reader->read(openingAnswer).size());

    // The deaf viewer asks for sign-on challenges without end, and reads none of the answers.
    std::unique_ptr<scriptedPeer> deaf = connectFrom(peerAddressA, 4096);
    ASSERT_TRUE(deaf);
    deaf->send(viewerOpening());
    ASSERT_TRUE(viewersListed(2));
    const linkBytes asks = bytesOf([](gbyteStream& s) {
        for (int i = 0; i < 2048; ++i) {
            s.writeByte(55);
            gstr("intrus").writeTo(s);
        }
    });
    std::atomic<bool> cut{false};
    std::atomic<bool> stop{false};
    std::atomic<size_t> asked{0};
    std::thread flood([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop && !cut && std::chrono::steady_clock::now() < end) {
            size_t at = 0;
            while (at < asks.size() && !stop) {
                const ssize_t n = ::send(deaf->descriptor(), asks.data() + at, asks.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    at += static_cast<size_t>(n);
                    asked += static_cast<size_t>(n);
                } else if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                else {
                    cut = true;
                    break;
                }
            }
        }
    });

    // Messages to every logged-on viewer, as a register's change goes: each goes to the viewers'
    // outboxes, whose posts never wait for a peer (gsocketOutbox's tests), and reaches the
    // viewer that reads, whatever the deaf one does.
    std::string received;
    std::thread reading([&] {
        for (;;) {
            std::vector<uint8_t> got = reader->read(4096, 3000);
            if (got.empty())
                return;
            received.append(got.begin(), got.end());
            if (received.find("marque 199;") != std::string::npos)
                return;
        }
    });
    for (int i = 0; i < 200; ++i) {
        const std::string text = "marque " + std::to_string(i) + ";";
        gregisterLinkSessions::current()->forEachSession([&](gregisterLinkSession& session) {
            session.post(gregisterLinkSession::loggedOn, [&](gbyteStream& out) {
                out.writeByte(12);
                gstr(text.c_str()).writeTo(out);
            });
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reading.join();
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(std::string::npos, received.find("marque " + std::to_string(i) + ";")) << i;

    EXPECT_TRUE(waitUntil([&] { return cut.load(); }, 20000)) << asked.load() << " bytes of challenges sent";
    stop = true;
    flood.join();
    EXPECT_TRUE(viewersListed(1));
    // The session journals its cut as it ends, which may be after the peer saw its socket close.
    const auto cuts = [&] {
        std::vector<std::string> found;
        for (const std::string& line : journal.lines())
            if (line.find("127.0.70.72 coupé") != std::string::npos)
                found.push_back(line);
        return found;
    };
    EXPECT_TRUE(waitUntil([&] { return !cuts().empty(); })) << testing::PrintToString(journal.lines());
    EXPECT_EQ(1u, cuts().size()) << testing::PrintToString(journal.lines());
}

TEST_F(linkServer, aSilentViewerIsClosedAfterTheIdleBoundWhileAnIdleOneHearsTheHeartbeat)
{
    linkServerLimits().idleMs = 1500;
    linkServerLimits().heartbeatMs = 200;
    std::unique_ptr<scriptedPeer> silent = connectFrom(peerAddressA);
    std::unique_ptr<scriptedPeer> alive = connectFrom(peerAddressB);
    ASSERT_TRUE(silent && alive);
    silent->send(viewerOpening());
    alive->send(viewerOpening());
    ASSERT_EQ(openingAnswer, silent->read(openingAnswer).size());
    ASSERT_EQ(openingAnswer, alive->read(openingAnswer).size());
    // Heartbeats only: 31 and a program number that no control has.
    const linkBytes heartbeat{31, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(heartbeat, alive->read(5));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i) {
        alive->send({5});
        EXPECT_EQ(heartbeat, alive->read(5)) << i;
    }
    // The one that sends its keep-alive stays; the silent one, which heard the heartbeats too,
    // is gone once the bound passed.
    EXPECT_TRUE(waitUntil([&] { return silent->closedByClient(100); }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    alive->send({5});
    EXPECT_FALSE(alive->closedByClient(300));
}

// A follower that this console cuts comes back and may be cut again, every few seconds. Its cuts
// used to be told once until a viewer from its address closed by itself, so that a peer that
// closed between two cuts had each told (527 lines a minute from one address), while a follower
// cut after hours of good service was never told again. They follow the clock alone now.
TEST_F(linkServer, aViewerCutAgainAndAgainIsJournaledWithWhyOncePerPaceWhateverItDoesBetween)
{
    manualClockScope time;
    linkServerLimits().idleMs = 300;
    const uint32_t from = testLinkAddress(143);
    auto cuts = [&](const std::string& why) {
        std::vector<std::string> found;
        for (const std::string& line : journal.lines())
            if (line.find("Branchement de l'ordinateur 127.0.70.143 coupé\u00a0: " + why) != std::string::npos)
                found.push_back(line.substr(line.find(" - ") + 3));
        return found;
    };
    const std::string silent = "il n'a rien envoyé depuis 1\u00a0s, pas même son signe de vie";
    const std::string malformed = "il a envoyé un message que cette console ne comprend pas";
    constexpr uint32_t hour = 3600000;
    // Served, then: silent (nothing), malformed (a code no viewer sends), or closed by itself.
    const struct {
        const char* what;
        uint32_t after; // ms the clock moves before it connects
        linkBytes sends;
        bool closesItself;
        size_t silentLines;
        size_t malformedLines;
    } visits[] = {
        {"cut for its silence", 0, {}, false, 1, 0},
        {"cut again at once", 1000, {}, false, 1, 0},
        {"cut for another reason", 0, {99}, false, 1, 1},
        {"closed by itself", 0, {}, true, 1, 1},
        {"cut again after its own close", 0, {}, false, 1, 1},
        {"cut once the pace passed", gpeerLinePace::paceMs, {}, false, 2, 1},
        {"cut after hours of good service", 3 * hour, {}, false, 3, 1},
    };
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.what);
        time.clock.advance(visit.after);
        std::unique_ptr<scriptedPeer> viewer = connectFrom(from);
        ASSERT_TRUE(viewer);
        viewer->send(viewerOpening());
        ASSERT_EQ(openingAnswer, viewer->read(openingAnswer).size());
        ASSERT_TRUE(viewersListed(1));
        if (!visit.sends.empty())
            viewer->send(visit.sends);
        if (visit.closesItself)
            viewer->close();
        else
            EXPECT_TRUE(waitUntil([&] { return viewer->closedByClient(100); }, 5000));
        ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 0; }));
        EXPECT_EQ(visit.silentLines, cuts(silent).size()) << testing::PrintToString(journal.lines());
        EXPECT_EQ(visit.malformedLines, cuts(malformed).size());
    }
    const std::string prefix = "Branchement de l'ordinateur 127.0.70.143 coupé\u00a0: ";
    EXPECT_EQ(
        (std::vector<std::string>{prefix + silent, prefix + silent + " (et 2 fois de plus en 5\u00a0min, sans ligne au journal)",
                                  prefix + silent}),
        cuts(silent))
        << "a line tells those not written since the one before";
}

TEST_F(linkServer, anonymousSessionsAreFewerPerAddressAndAConfiguredFollowerAlwaysGetsAPlace)
{
    linkServerLimits().sessions = 4;
    linkServerLimits().anonymousFromOneAddress = 2;
    linkServerLimits().anonymousSessions = 3;
    linkServerLimits().followers = {peerAddressB};
    // Two anonymous sessions from one address, and no third.
    std::unique_ptr<scriptedPeer> first = connectFrom(peerAddressA);
    std::unique_ptr<scriptedPeer> second = connectFrom(peerAddressA);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 2; }));
    std::unique_ptr<scriptedPeer> third = connectFrom(peerAddressA);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->closedByClient());

    // A third address fills the anonymous share; past it, a viewer that does not sign on in
    // its opening is closed there.
    std::unique_ptr<scriptedPeer> fromElsewhere = connectFrom(testLinkAddress(140));
    ASSERT_TRUE(fromElsewhere);
    ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 3; }));
    std::unique_ptr<scriptedPeer> probation = connectFrom(testLinkAddress(141));
    ASSERT_TRUE(probation);
    probation->send(viewerOpening());
    EXPECT_TRUE(waitUntil([&] { return probation->closedByClient(100); }, 5000));
    EXPECT_TRUE(waitUntil([&] {
        for (const std::string& line : journal.lines())
            if (line.find("Connexion de 127.0.70.141 fermée") != std::string::npos)
                return true;
        return false;
    }));

    ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 3; }));

    // Every place taken: the configured follower gets one, and the oldest anonymous session goes.
    std::unique_ptr<scriptedPeer> fourth = connectFrom(testLinkAddress(142));
    ASSERT_TRUE(fourth);
    ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 4; }));
    std::unique_ptr<scriptedPeer> follower = connectFrom(peerAddressB);
    ASSERT_TRUE(follower);
    EXPECT_TRUE(first->closedByClient(5000)) << "the oldest anonymous session made room";
    follower->send(viewerOpening());
    EXPECT_EQ(openingAnswer, follower->read(openingAnswer).size());
    EXPECT_FALSE(second->closedByClient(50));
}

// A remote request peer that said nothing after its kind byte, or stopped in its request, used
// to hold its place and two threads for ever; a peer that sent a byte now and then, each within
// the read's bound, for as long as it liked.
TEST_F(linkServer, aPeerThatDoesNotGiveItsOpeningWholeInTimeIsClosedWhateverItSends)
{
    manualClockScope time;
    const int32_t openingMs = linkServerLimits().openingMs;
    struct step {
        linkBytes bytes;
        uint32_t thenMs; // the clock moved after them
    };
    const struct {
        const char* name;
        std::vector<step> steps;
    } rows[] = {
        {"kind 4 and nothing more", {{{4}, 0}}},
        {"kind 5 and nothing more", {{{5}, 0}}},
        {"kind 4 stopped in its request", {{{4, 0, 0, 0, 7, 0x55}, 0}}},
        {"kind 6 a byte at a time", {{{6}, 1500}, {{0}, 1500}, {{0}, 1500}, {{2}, 0}}},
        {"a viewer a byte at a time", {{{2}, 2000}, {{0, 0}, 2000}, {{2}, 0}}},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<scriptedPeer> peer = connectFrom(testLinkAddress(150 + n++));
        ASSERT_TRUE(peer);
        // Counted once its deadline runs.
        ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 1; }));
        uint32_t moved = 0;
        for (const step& s : row.steps) {
            peer->send(s.bytes);
            time.clock.advance(s.thenMs);
            moved += s.thenMs;
        }
        time.clock.advance(static_cast<uint32_t>(openingMs) - 1 - moved);
        EXPECT_FALSE(peer->closedByClient(50)) << "the deadline has not passed";
        time.clock.advance(1);
        EXPECT_TRUE(peer->closedByClient(5000));
        EXPECT_TRUE(waitUntil([] { return linkSessionThreads() == 0; })) << "its threads ended";
    }
}

// With the anonymous places held, a follower that does not sign on used to go through its whole
// opening, station and all, and be cut at its end, journaled each time it tried again (every
// second). Then it was told once until it kept a place, so that a peer that kept one between
// two refusals had each told (183 lines in 30 s); it is told once per pace now.
TEST_F(linkServer, aPeerPastTheAnonymousShareThatWillNotSignOnIsClosedBeforeItsOpeningAndJournaledOncePerPace)
{
    manualClockScope time;
    linkServerLimits().anonymousSessions = 2;
    const uint32_t idle = testLinkAddress(150);
    // Two peers that hold the anonymous share until their opening's deadline.
    auto holdTheShare = [&] {
        std::vector<std::unique_ptr<scriptedPeer>> silent;
        for (int i = 0; i < 2; ++i) {
            silent.push_back(connectFrom(idle));
            EXPECT_TRUE(silent.back());
            if (silent.back())
                silent.back()->send({4});
        }
        EXPECT_TRUE(waitUntil([] { return linkSessionThreads() == 2; }));
        return silent;
    };
    auto letTheShareGo = [&](std::vector<std::unique_ptr<scriptedPeer>>& silent) {
        time.clock.advance(static_cast<uint32_t>(linkServerLimits().openingMs));
        for (auto& peer : silent)
            EXPECT_TRUE(peer && peer->closedByClient(5000));
        EXPECT_TRUE(waitUntil([] { return linkSessionThreads() == 0; }));
    };
    auto refusals = [&] {
        std::vector<std::string> found;
        for (const std::string& line : journal.lines())
            if (line.find("Connexion de 127.0.70.151 fermée\u00a0: les places sans identification sont prises") !=
                std::string::npos)
                found.push_back(line.substr(line.find(" - ") + 3));
        return found;
    };
    auto refused = [&](size_t lines) {
        std::unique_ptr<scriptedPeer> follower = connectFrom(testLinkAddress(151));
        ASSERT_TRUE(follower);
        follower->send(viewerOpening());
        EXPECT_TRUE(follower->read(openingAnswer, 5000).empty()) << "not a byte of the opening";
        EXPECT_TRUE(follower->closedByClient(5000));
        EXPECT_TRUE(waitUntil([] { return linkSessionThreads() == 2; }));
        EXPECT_EQ(lines, refusals().size()) << testing::PrintToString(journal.lines());
    };

    std::vector<std::unique_ptr<scriptedPeer>> silent = holdTheShare();
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        refused(1);
    }

    // The silent ones go at their deadline, and the follower is served.
    letTheShareGo(silent);
    std::unique_ptr<scriptedPeer> follower = connectFrom(testLinkAddress(151));
    ASSERT_TRUE(follower);
    follower->send(viewerOpening());
    EXPECT_EQ(openingAnswer, follower->read(openingAnswer).size());
    // The session reads the manual clock: it ends before the clock goes.
    follower.reset();
    EXPECT_TRUE(waitUntil([] { return linkSessionThreads() == 0; }));

    // Refused again: the place it kept between does not make it news.
    silent = holdTheShare();
    refused(1);
    letTheShareGo(silent);

    // Once the pace passed, told again with those not written.
    time.clock.advance(gpeerLinePace::paceMs);
    silent = holdTheShare();
    refused(2);
    EXPECT_EQ("Connexion de 127.0.70.151 fermée\u00a0: les places sans identification sont prises (et 3 fois de plus en "
              "5\u00a0min, sans ligne au journal)",
              refusals().back());
    letTheShareGo(silent);
}

// Under ConnectAuthentication, viewers that send their kind and version and never their sign-on
// used to keep every place for the 300 s meant for an operator's typing, and a follower that
// signed on at once was closed before a byte.
TEST_F(linkServer, peersThatNeverSignOnCannotKeepTheLastPlacesFromOneThatDoes)
{
    manualClockScope time;
    isolatedEnvironment env;
    registryClose();
    loadUsers(gmachineBinding());
    guser* admin = new guser(false);
    admin->name = gstr("Admin");
    admin->level = 4;
    admin->setPassword(gstr("secret"));
    userTable().enter(admin);
    ConnectAuthentication = 1;
    linkServerLimits().sessions = 4;
    linkServerLimits().anonymousSessions = 2;
    linkServerLimits().anonymousFromOneAddress = 2;
    const linkBytes kindAndVersion = bytesOf([](gbyteStream& s) {
        s.writeByte(2);
        s.writeInt32(gbyteStream::ownVersion);
    });

    // Two within the anonymous share, two past it; each is asked for its sign-on.
    std::vector<std::unique_ptr<scriptedPeer>> attackers;
    for (int i = 0; i < 4; ++i) {
        attackers.push_back(connectFrom(testLinkAddress(150 + i / 2)));
        ASSERT_TRUE(attackers.back());
        attackers.back()->send(kindAndVersion);
        EXPECT_EQ(linkBytes{'4'}, attackers.back()->read(1)) << i;
    }

    // Every place taken: the follower that signs on at once still gets one.
    std::unique_ptr<scriptedPeer> follower = connectFrom(testLinkAddress(152));
    ASSERT_TRUE(follower);
    follower->send(kindAndVersion + bytesOf([](gbyteStream& s) {
                       s.writeByte('5');
                       gstr("Admin").writeTo(s);
                   }));
    ASSERT_EQ(linkBytes{'4'}, follower->read(1)) << "closed before a byte";
    const linkBytes words = follower->read(8);
    ASSERT_EQ(8u, words.size());
    const uint32_t salt = uint32_t(words[0]) << 24 | uint32_t(words[1]) << 16 | uint32_t(words[2]) << 8 | words[3];
    const uint32_t word = uint32_t(words[4]) << 24 | uint32_t(words[5]) << 16 | uint32_t(words[6]) << 8 | words[7];
    linkBytes digest(guser::digestSize);
    digestWithWords(salt, word, "secret", 6, digest.data());
    follower->send(digest + linkBytes{0, 0});
    EXPECT_EQ(linkBytes{'6'}, follower->read(1));
    EXPECT_EQ(openingAnswer, follower->read(openingAnswer).size());
    EXPECT_TRUE(attackers[2]->closedByClient(5000)) << "the oldest past the share made room";

    // Past the share a sign-on is owed at once; within it, an operator may be typing.
    time.clock.advance(static_cast<uint32_t>(linkServerLimits().openingMs));
    EXPECT_TRUE(attackers[3]->closedByClient(5000));
    EXPECT_FALSE(attackers[0]->closedByClient(100));
    EXPECT_FALSE(attackers[1]->closedByClient(0));
    EXPECT_FALSE(follower->closedByClient(0));

    attackers.clear();
    follower.reset();
    ASSERT_TRUE(waitUntil([] { return linkSessionThreads() == 0; }));
    resetSignOn();
    userTable().clearAll();
    registryClose();
}

}

// A viewer of a large station: the full states that follow its opening are megabytes, more than
// a peer may leave unread. They go as the viewer takes them, and once they are sent the session
// holds what a burst needs. They used to be posted at once: a viewer that did not take them as
// fast as they were written was cut as one that reads nothing (every viewer of a station of
// 120,000 registers, on a Release build), and the buffers kept their largest size.
TEST_F(linkServer, aLargeStationsStatesGoAsTheViewerTakesThemAndLeaveSmallBuffers)
{
    isolatedEnvironment env;
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "BISTATE_REG R" + std::to_string(i) + "\nLEVEL STATUS\nEND\n";
    ASSERT_EQ(stationResult::opened, readStationFile(gstr(env.dir().write("Nord.stn", text).c_str())));
    gmemoryStream states;
    {
        jhashIterator it(gregisterTable);
        jhashKeyedObject* element = nullptr;
        while (it.get(element))
            jhashTypedTable<gregister>::elementOf(element)->writeFullState(states);
        states.flush();
    }
    // The kernel's buffers take twice the bound: the states are far more than both.
    const size_t window = size_t{4} << 10;
    linkServerLimits().outbox = {size_t{16} << 10, 30000, window};
    ASSERT_GT(states.size(), 8 * linkServerLimits().outbox.bytes);

    std::unique_ptr<scriptedPeer> viewer = connectFrom(peerAddressA, 4096);
    ASSERT_TRUE(viewer);
    viewer->send(viewerOpening());
    ASSERT_EQ(openingAnswer, viewer->read(openingAnswer).size());
    auto held = [] {
        size_t bytes = 0;
        linkSessions().forEach(glinkSessionRegistry::kind::viewer, [&](glinkSession& s) { bytes += s.heldBufferBytes(); });
        return bytes;
    };
    auto cut = [&] {
        for (const std::string& line : journal.lines())
            if (line.find("coupé") != std::string::npos)
                return true;
        return false;
    };
    // The viewer reads nothing more until the session has filled its window (or been cut).
    EXPECT_TRUE(waitUntil([&] { return held() >= window || cut(); }));
    EXPECT_FALSE(cut()) << testing::PrintToString(journal.lines());
    // A bound for a stall, not for speed: a loaded machine may take seconds over the small window.
    const std::vector<uint8_t> got = viewer->read(states.size(), 60000);
    ASSERT_EQ(states.size(), got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), states.bytes()));
    EXPECT_TRUE(waitUntil([&] { return held() <= (size_t{128} << 10); })) << held();
    EXPECT_FALSE(cut());
    viewer.reset();
    closeLinkSessions();
    emptyStationTables();
}
