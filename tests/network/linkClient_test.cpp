#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/gregistryKey.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/textcodec.h"
#include "registers/gsoundEvents.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

// 127.0.70.n in network order: the addresses of these tests alone.
uint32_t address(int n)
{
    return htonl(0x7F004600u | static_cast<uint32_t>(n));
}

// One connection of the scripted server: bytes read with a bound, bytes sent as given.
class scriptedPeer {
public:
    explicit scriptedPeer(int fd) : fd(fd) {}
    ~scriptedPeer() { close(); }
    scriptedPeer(const scriptedPeer&) = delete;
    scriptedPeer& operator=(const scriptedPeer&) = delete;

    // The n bytes that came within the bound; fewer when the client closed or was silent.
    std::vector<uint8_t> read(size_t n, int boundMs = 10000)
    {
        std::vector<uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (got.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            uint8_t b[256];
            const ssize_t r = ::recv(fd, b, std::min(sizeof b, n - got.size()), 0);
            if (r <= 0)
                break;
            got.insert(got.end(), b, b + r);
        }
        return got;
    }
    // True when the client closed its end within the bound.
    bool closedByClient(int boundMs = 10000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, boundMs) <= 0)
            return false;
        uint8_t b;
        return ::recv(fd, &b, 1, 0) <= 0;
    }
    void send(const std::vector<uint8_t>& bytes) { ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)); }
    void close()
    {
        if (fd != -1)
            ::close(fd);
        fd = -1;
    }

private:
    int fd;
};

// Stands for the other console on port 8700 of one loopback address.
class scriptedServer {
public:
    explicit scriptedServer(uint32_t at)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(8700);
        a.sin_addr.s_addr = at;
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0;
    }
    ~scriptedServer() { ::close(fd); }
    // The next connection within the bound, or null.
    std::unique_ptr<scriptedPeer> accept(int boundMs = 10000)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, boundMs) <= 0)
            return nullptr;
        int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        return c == -1 ? nullptr : std::make_unique<scriptedPeer>(c);
    }
    // A viewer connected: its kind and version read, and a station with nothing in it sent as
    // a server of version 510 sends it (no offer), then "nobody signed on".
    std::unique_ptr<scriptedPeer> acceptViewer(int boundMs = 10000)
    {
        auto peer = accept(boundMs);
        if (!peer)
            return nullptr;
        EXPECT_EQ((std::vector<uint8_t>{2, 0, 0, 2, 0x59}), peer->read(5));
        peer->send({0, 2, 26});
        return peer;
    }
    bool bound = false;

private:
    int fd = -1;
};

// The attempts of the link threads, with the clock's tick at each.
struct attempt {
    int32_t entry;
    uint32_t tick;
};
std::mutex attemptsLock;
std::vector<attempt> attempts;

void noteAttempt(gremoteStation&, int32_t entry)
{
    std::lock_guard<std::mutex> hold(attemptsLock);
    attempts.push_back({entry, gclock::current().tickCount()});
}

std::vector<attempt> attemptsSoFar()
{
    std::lock_guard<std::mutex> hold(attemptsLock);
    return attempts;
}

std::vector<int32_t> entriesTried()
{
    std::vector<int32_t> entries;
    for (const attempt& a : attemptsSoFar())
        entries.push_back(a.entry);
    return entries;
}

// The sounds played: the files chosen for the events name them.
class recordingSounds : public gsoundOutput {
public:
    bool playFile(const std::string& path) override
    {
        std::lock_guard<std::mutex> hold(lock);
        played.push_back(path);
        return true;
    }
    void ringBell() override
    {
        std::lock_guard<std::mutex> hold(lock);
        played.push_back("bell");
    }
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return played;
    }

private:
    std::mutex lock;
    std::vector<std::string> played;
};

class recordingWindows : public glinkClientWindows {
public:
    void postStationConnected(std::unique_ptr<gremoteStationRef>) override { ++connects; }
    void postErrorBox(const gstr& text) override
    {
        std::lock_guard<std::mutex> hold(lock);
        boxes.emplace_back(text.c_str());
    }
    std::vector<std::string> shown()
    {
        std::lock_guard<std::mutex> hold(lock);
        return boxes;
    }
    std::atomic<int> connects{0};

private:
    std::mutex lock;
    std::vector<std::string> boxes;
};

std::string afterDash(const std::string& line)
{
    return line.substr(line.find(" - ") + 3);
}

std::string cp1252(const std::string& utf8)
{
    return utf8ToCp1252(utf8);
}

class linkClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        registryClose();
        previousClock = gclock::install(&clock);
        previousSounds = gsoundOutput::install(&sounds);
        previousWindows = glinkClientWindows::install(&windows);
        for (int32_t event : {soundConnect, soundDisconnect, soundLoseConnection})
            ASSERT_TRUE(gregistryKey::atPath(soundEventKeyPath(event), registryHive::user)
                            .writeString("", gstr(("son" + std::to_string(event)).c_str())));
        {
            std::lock_guard<std::mutex> hold(attemptsLock);
            attempts.clear();
        }
        observeLinkAttempts(noteAttempt);
    }
    void TearDown() override
    {
        stop();
        observeLinkAttempts(nullptr);
        glinkClientWindows::install(previousWindows);
        gsoundOutput::install(previousSounds);
        gclock::install(previousClock);
        registryClose();
    }
    // A station of those entries, its link thread started.
    void start(std::vector<uint32_t> entries, int32_t firstTry = 0)
    {
        station.name = gstr("Usine");
        station.setComputerCount(static_cast<int32_t>(entries.size()));
        station.addresses = entries;
        for (size_t i = 0; i < entries.size(); ++i)
            station.computerNames[i] = gstr(("Poste" + std::to_string(i)).c_str());
        station.tryIndex = firstTry;
        if (firstTry == -1)
            station.stayDisconnected = true;
        thread = std::thread([this] { station.runLink(); });
    }
    void stop()
    {
        if (!thread.joinable())
            return;
        station.remove();
        thread.join();
    }
    bool attemptsReach(size_t n) { return waitUntil([&] { return attemptsSoFar().size() >= n; }); }
    std::vector<std::string> journalTexts()
    {
        std::vector<std::string> texts;
        for (const std::string& line : journal.lines())
            texts.push_back(afterDash(line));
        return texts;
    }

    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    recordingSounds sounds;
    gsoundOutput* previousSounds = nullptr;
    recordingWindows windows;
    glinkClientWindows* previousWindows = nullptr;
    gremoteStation station;
    std::thread thread;
};

}

TEST_F(linkClient, DeadEntriesAreTriedInTurnThenAgainAfterAPauseWithoutAWord)
{
    start({address(1), address(2), address(3)});
    ASSERT_TRUE(attemptsReach(3));
    const uint32_t first = attemptsSoFar().front().tick;
    clock.advance(gremoteStation::linkPassPause);
    ASSERT_TRUE(attemptsReach(6));
    const std::vector<attempt> seen = attemptsSoFar();
    const std::vector<int32_t> entries = entriesTried();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1, 2}), std::vector<int32_t>(entries.begin(), entries.begin() + 6));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(first, seen[i].tick) << "the first pass goes on without pause";
    for (size_t i = 3; i < 6; ++i)
        EXPECT_EQ(first + gremoteStation::linkPassPause, seen[i].tick) << "the next pass waits for the pause";
    EXPECT_TRUE(journal.lines().empty());
    EXPECT_TRUE(sounds.all().empty());
    EXPECT_TRUE(windows.shown().empty());
    EXPECT_EQ(-1, station.connectedIndex.load());
}

TEST_F(linkClient, TheStationsEndWakesThePauseAndTheIdleWaitAtOnce)
{
    for (int32_t firstTry : {0, -1}) {
        start({address(1)}, firstTry);
        if (firstTry == 0) {
            ASSERT_TRUE(attemptsReach(1));
        }
        // The manual clock never moves: only the end can let the thread go.
        const auto before = std::chrono::steady_clock::now();
        stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2)) << firstTry;
        station.ended = false;
        station.requestFlag = false;
        station.stayDisconnected = false;
    }
}

TEST_F(linkClient, AMalformedStationWhileLoadingPostsOneBoxAndLeavesTheStationIdle)
{
    scriptedServer server(address(4));
    ASSERT_TRUE(server.bound);
    start({address(4), address(5)});
    auto peer = server.accept();
    ASSERT_TRUE(peer);
    EXPECT_EQ(5u, peer->read(5).size());
    peer->send({0, 9});  // a record kind no station image has
    ASSERT_TRUE(waitUntil([&] { return !windows.shown().empty(); }));
    ASSERT_TRUE(waitUntil([&] { return station.tryIndex.load() == -1; }));
    EXPECT_TRUE(peer->closedByClient());
    EXPECT_EQ(cp1252("Une erreur c'est produite en chargeant la station Usine de l'ordinateur Poste0. "), windows.shown().front());
    clock.advance(5 * gremoteStation::linkPassPause);
    EXPECT_FALSE(server.accept(50)) << "idle until a request";
    EXPECT_EQ(1u, windows.shown().size());
    EXPECT_EQ(1u, attemptsSoFar().size());
    EXPECT_TRUE(journal.lines().empty()) << "never counted as connected";
    EXPECT_TRUE(sounds.all().empty());
}

TEST_F(linkClient, ADropMovesToTheNextEntryAndTheServersEndBackToTheFirst)
{
    scriptedServer server(address(12));
    ASSERT_TRUE(server.bound);
    start({address(11), address(12), address(13)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.connectedIndex.load() == 1; }));
    EXPECT_TRUE(station.allowsUserInterface);
    EXPECT_TRUE(waitUntil([&] { return windows.connects.load() == 1; })) << "the main window opens the station's screens";
    peer->close();
    ASSERT_TRUE(attemptsReach(3));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), entriesTried()) << "an unrequested drop tries the next entry";
    EXPECT_EQ(-1, station.connectedIndex.load());

    clock.advance(gremoteStation::linkPassPause);
    peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.connectedIndex.load() == 1; }));
    peer->send({81});
    ASSERT_TRUE(attemptsReach(6));
    const std::vector<int32_t> entries = entriesTried();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1, 0}), std::vector<int32_t>(entries.begin(), entries.begin() + 6))
        << "after the server's end the first entry at once";

    const std::vector<std::string> expected = {
        cp1252("Usine : Branchée à l'ordinateur Poste1"),
        cp1252("Usine : Branchement à l'ordinateur Poste1 a été rompu"),
        cp1252("Usine : Branchée à l'ordinateur Poste1"),
        cp1252("Usine : Débranchée à partir de l'ordinateur Poste1"),
    };
    std::vector<std::string> texts;
    for (const std::string& line : journalTexts())
        texts.push_back(utf8ToCp1252(line));
    EXPECT_EQ(expected, texts);
    const std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ('B', lines[0][0]);
    EXPECT_EQ('R', lines[1][0]) << "a loss is a fault";
    EXPECT_EQ('B', lines[3][0]);
    EXPECT_EQ((std::vector<std::string>{"son1", "son3", "son1", "son2"}), sounds.all());
}

TEST_F(linkClient, ADisconnectRequestSaysSoOnceAndWaitsForAConnectRequest)
{
    scriptedServer server(address(21));
    ASSERT_TRUE(server.bound);
    start({address(21), address(22)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.connectedIndex.load() == 0; }));
    station.disconnect(0);
    ASSERT_TRUE(waitUntil([&] { return station.tryIndex.load() == -1 && station.connectedIndex.load() == -1; }));
    EXPECT_TRUE(peer->closedByClient());
    clock.advance(5 * gremoteStation::linkPassPause);
    EXPECT_FALSE(server.accept(50)) << "no attempt while disconnected";
    EXPECT_EQ(1u, attemptsSoFar().size());
    ASSERT_EQ(2u, journal.lines().size());
    EXPECT_EQ(cp1252("Usine : Débranchée de l'ordinateur Poste0"), utf8ToCp1252(afterDash(journal.lines()[1])));
    EXPECT_EQ((std::vector<std::string>{"son1", "son2"}), sounds.all());

    // The connect request wakes the idle thread at once: the clock has not moved.
    const uint32_t before = clock.tickCount();
    station.disconnect(1);
    peer = server.acceptViewer(2000);
    ASSERT_TRUE(peer);
    EXPECT_EQ(before, attemptsSoFar().back().tick);
    EXPECT_EQ(0, attemptsSoFar().back().entry);
    ASSERT_TRUE(waitUntil([&] { return station.connectedIndex.load() == 0; }));

    // A loss after the request was served is no request.
    peer->close();
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 4; }));
    EXPECT_EQ(cp1252("Usine : Branchement à l'ordinateur Poste0 a été rompu"), utf8ToCp1252(afterDash(journal.lines()[3])));
}

TEST_F(linkClient, TheWatchdogWritesTheKeepAliveEverySecondWhileConnectedOnly)
{
    scriptedServer server(address(31));
    ASSERT_TRUE(server.bound);
    start({address(31)}, -1);
    std::thread watchdog(linkWatchdog, new gremoteStationRef(&station));
    clock.advance(3 * gremoteStation::keepAlivePeriod);
    station.disconnect(1);
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.connectedIndex.load() == 0; }));
    EXPECT_TRUE(peer->read(1, 50).empty()) << "nothing was kept for the link while idle";
    for (int i = 0; i < 3; ++i) {
        clock.advance(gremoteStation::keepAlivePeriod);
        EXPECT_EQ((std::vector<uint8_t>{gremoteStation::keepAliveCode}), peer->read(1)) << i;
    }
    clock.advance(gremoteStation::keepAlivePeriod / 2);
    EXPECT_TRUE(peer->read(1, 50).empty()) << "not before the second is over";
    stop();
    watchdog.join();
    EXPECT_EQ(0, station.useCount) << "the watchdog let its reference go";
}
