#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/glinkCode.h"
#include "base/grankedMutex.h"
#include "base/gregistryKey.h"
#include "base/plog.h"
#include "definition/gdatabaseTableType.h"
#include "network/glinkJournalBudget.h"
#include "network/glinkLossPace.h"
#include "network/gpeerLinePace.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationTable.h"
#include "network/gstationImage.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterTable.h"
#include "registers/gsoundEvents.h"
#include "screens/gscreen.h"
#include "station/gstationReader.h"
#include "support/recordingPoster.h"
#include "support/linkWire.h"
#include "support/scriptedLinkServer.h"
#include "support/scriptedVerification.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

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

// The sounds played: the files chosen for the events name them. One played while the link
// thread holds a lock of the order (its station's) is marked: whoever waits for that lock would
// wait for the sound.
class recordingSounds : public gsoundOutput {
public:
    bool playFile(const std::string& path) override
    {
        std::lock_guard<std::mutex> hold(lock);
        played.push_back(path + underLock());
        return true;
    }
    void ringBell() override
    {
        std::lock_guard<std::mutex> hold(lock);
        played.push_back("bell" + underLock());
    }
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return played;
    }

private:
    static std::string underLock()
    {
#if defined(MORVIK_LOCK_RANKS)
        if (glockRanks::heldCount() > 0)
            return " under a lock";
#endif
        return "";
    }

    std::mutex lock;
    std::vector<std::string> played;
};

// The main window: what the link thread posts to it, kept as it comes.
class recordingMainWindow {
public:
    static constexpr gwindowHandle handle = 77;
    recordingMainWindow()
    {
        poster.addWindow(handle);
        registerMainWindow(handle);
    }
    ~recordingMainWindow() { registerMainWindow(noWindow); }
    // The texts of the boxes posted so far.
    std::vector<std::string> shown()
    {
        collect();
        return boxes;
    }
    int connects()
    {
        collect();
        return opened;
    }

private:
    void collect()
    {
        for (recordingPoster::posted& p : poster.take()) {
            if (p.message.message == msgShowMessageBox) {
                EXPECT_EQ(messageStyle::ok | messageStyle::iconStop, static_cast<uint32_t>(p.message.lParam));
                boxes.emplace_back(dynamic_cast<gpayload<gstr>&>(*p.message.payload).value.c_str());
            } else if (p.message.message == msgOpenLinkedScreens) {
                ++opened;
            }
        }
    }
    recordingPoster poster;
    std::vector<std::string> boxes;
    int opened = 0;
};

std::string afterDash(const std::string& line) { return line.substr(line.find(" - ") + 3); }

std::string cp1252(const std::string& utf8) { return utf8ToCp1252(utf8); }

// A stamped offer of a server of this version, whose image digest the viewer holds no cache of.
std::vector<uint8_t> stampedOffer()
{
    std::vector<uint8_t> offer = {'8', 0, 0, 2, 0x59, 1};
    offer.resize(offer.size() + gfile::stampSize, 0x33);
    return offer;
}

class linkClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        registryClose();
        previousClock = gclock::install(&clock);
        previousSounds = gsoundOutput::install(&sounds);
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
        if (savedBounds)
            linkClientBounds() = *savedBounds;
        // The posts hold counted references to the station: they go before it does.
        windows.connects();
        observeLinkAttempts(nullptr);
        gsoundOutput::install(previousSounds);
        gclock::install(previousClock);
        registryClose();
    }
    // The follower's bounds made short for a test: the silence bound (a socket's own time-out,
    // so a test cannot move it with the clock) and the probe's. They are put back once the
    // link's threads, which read them, have stopped.
    void shortenBounds(uint32_t silenceMs = 400)
    {
        savedBounds = linkClientBounds();
        linkClientBounds().silenceMs = silenceMs;
        linkClientBounds().probeMs = 400;
    }
    std::optional<glinkClientBounds> savedBounds;
    // A station of those entries, its link thread started.
    void start(std::vector<uint32_t> entries, int32_t firstTry = 0)
    {
        station.name = gstr("Usine");
        station.computers().setComputerCount(static_cast<int32_t>(entries.size()));
        station.computers().setAddresses(entries);
        for (size_t i = 0; i < entries.size(); ++i)
            station.computers().setComputerName(i, gstr(("Poste" + std::to_string(i)).c_str()));
        station.link().setTryEntry(firstTry);
        if (firstTry == -1)
            station.link().setStayDisconnected(true);
        thread = std::thread([this] { station.link().run(); });
    }
    void stop()
    {
        if (!thread.joinable())
            return;
        station.remove();
        thread.join();
    }
    // The station stopped and ready to start again: its end, its request and its wake taken, the
    // attempts forgotten.
    void restart()
    {
        stop();
        windows.connects();
        station.markRunning();
        station.link().takeRequest();
        station.link().woken();
        std::lock_guard<std::mutex> hold(attemptsLock);
        attempts.clear();
    }
    // Two computers: the first played by a peer that the test scripts (firstPart) once its kind
    // and version are read, the second a server that links. The journal gains the lines given,
    // the last of them a fault, then the link to the second, tried at once; the first's
    // connection was closed here, and no box shown. The station is then ready to start again.
    void expectSecondLinksAtOnce(uint32_t first, uint32_t second, const std::function<void(scriptedPeer&)>& firstPart,
                                 const std::vector<std::string>& lines)
    {
        scriptedServer failing(first);
        scriptedServer answering(second);
        ASSERT_TRUE(failing.bound && answering.bound);
        const size_t linesBefore = journal.lines().size();
        const int openedBefore = windows.connects();
        start({first, second});
        struct restartAfter {
            linkClient& test;
            ~restartAfter() { test.restart(); }
        } after{*this};
        auto peer = failing.acceptOpening();
        ASSERT_TRUE(peer);
        firstPart(*peer);
        // A first computer that stalls cannot answer for itself either: its probe, if any, waits.
        auto other = answering.acceptViewer();
        ASSERT_TRUE(other);
        ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 1; }));
        std::vector<std::string> expected = lines;
        expected.push_back("Usine : Branchée à l'ordinateur Poste1");
        // After a loss, the link is told once it held.
        if (std::find(lines.begin(), lines.end(), "Usine : Branchée à l'ordinateur Poste0") != lines.end())
            holdLink(*other, openedBefore + 2, glinkLossPace::backAfterMs, 1);
        ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == linesBefore + lines.size() + 1; }));
        EXPECT_EQ(expected, journalTextsSince(linesBefore));
        EXPECT_EQ('R', journal.lines()[linesBefore + lines.size() - 1][0]) << "a fault";
        EXPECT_EQ((std::vector<int32_t>{0, 1}), entriesTried()) << "the second at once, no pause";
        EXPECT_TRUE(peer->closedByClient());
        EXPECT_TRUE(windows.shown().empty());
    }
    // The image's groups from..to-1 sent a window less a tick apart (the first at once), each
    // taken whole before the clock moves on.
    void dripImage(scriptedPeer& peer, const struct groupedImage& image, size_t from, size_t to);
    bool attemptsReach(size_t n)
    {
        return waitUntil([&] { return attemptsSoFar().size() >= n; });
    }
    // The manual clock moves the pause on only once the link thread is in it.
    bool pausing()
    {
        return waitUntil([&] { return station.link().isPausing(); });
    }
    // The watchdog has acted on the clock as it stands.
    bool watchdogCaughtUp()
    {
        return waitUntil([&] { return station.link().watchdogLookedAt(clock.tickCount()); });
    }
    // The link up again (its screens opened for the opened-th time) held ms on the clock; the
    // server then heard, by a heartbeat the follower has read once it answers the message after.
    void holdLink(scriptedPeer& peer, int opened, uint32_t ms, int32_t answered)
    {
        ASSERT_TRUE(waitUntil([&] { return windows.connects() == opened; }));
        clock.advance(ms);
        peer.send(cat({heartbeatBytes,
                       {linkCode::stationClosing, linkCode::informationMessage},
                       int32(answered),
                       wire("Prog"),
                       wire("Info")}));
        EXPECT_EQ(cat({{linkCode::informationMessage}, int32(answered)}), peer.read(5));
    }
    static inline const std::vector<uint8_t> heartbeatBytes = {linkCode::programEnded, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<std::string> journalTexts()
    {
        std::vector<std::string> texts;
        for (const std::string& line : journal.lines())
            texts.push_back(afterDash(line));
        return texts;
    }
    // What the journal gained since it held that many lines.
    std::vector<std::string> journalTextsSince(size_t linesBefore)
    {
        const std::vector<std::string> texts = journalTexts();
        return std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(linesBefore), texts.end());
    }
    // A viewer connected and told of an image it holds no cache of: the image asked for.
    std::unique_ptr<scriptedPeer> acceptAskingImage(scriptedServer& server)
    {
        auto peer = server.acceptOpening();
        if (peer) {
            peer->send(stampedOffer());
            EXPECT_EQ((std::vector<uint8_t>{1, 1}), peer->read(2));
        }
        return peer;
    }
    // The first of two computers set aside once more (attemptsBefore tries so far): the second's
    // passes go on until the set-aside pause is over, the pass before that not trying the first,
    // then the clock moves a pass and then some.
    void waitOutSetAside(size_t attemptsBefore, uint32_t then = 0)
    {
        ASSERT_TRUE(attemptsReach(attemptsBefore + 2));
        ASSERT_TRUE(pausing());
        clock.advance(gremoteLink::setAsideRetryPause - gremoteStation::linkPassPause);
        ASSERT_TRUE(attemptsReach(attemptsBefore + 3));
        ASSERT_TRUE(pausing());
        clock.advance(gremoteStation::linkPassPause);
        ASSERT_TRUE(attemptsReach(attemptsBefore + 4));
        ASSERT_TRUE(pausing());
        clock.advance(gremoteStation::linkPassPause + then);
    }

    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    recordingSounds sounds;
    gsoundOutput* previousSounds = nullptr;
    recordingMainWindow windows;
    gremoteStation station;
    std::thread thread;
};

}

TEST_F(linkClient, DeadEntriesAreTriedInTurnThenAgainAfterAPauseAndJournaledOnce)
{
    start({testLinkAddress(1), testLinkAddress(2), testLinkAddress(3)});
    ASSERT_TRUE(attemptsReach(3));
    const uint32_t first = attemptsSoFar().front().tick;
    ASSERT_TRUE(pausing());
    clock.advance(gremoteStation::linkPassPause);
    ASSERT_TRUE(attemptsReach(6));
    const std::vector<attempt> seen = attemptsSoFar();
    const std::vector<int32_t> entries = entriesTried();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1, 2}), std::vector<int32_t>(entries.begin(), entries.begin() + 6));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(first, seen[i].tick) << "the first pass goes on without pause";
    for (size_t i = 3; i < 6; ++i)
        EXPECT_EQ(first + gremoteStation::linkPassPause, seen[i].tick) << "the next pass waits for the pause";
    // Said once, at the end of the first pass, as a fault: not again at each pass.
    ASSERT_TRUE(pausing());
    clock.advance(gremoteStation::linkPassPause);
    ASSERT_TRUE(attemptsReach(9));
    ASSERT_TRUE(pausing());
    const std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ('R', lines[0][0]);
    EXPECT_EQ(cp1252("Usine : Le branchement à l'ordinateur Poste0, Poste1 ou Poste2 ne s'établit pas\u00a0; "
                     "nouvel essai chaque seconde"),
              utf8ToCp1252(afterDash(lines[0])));
    EXPECT_TRUE(sounds.all().empty());
    EXPECT_TRUE(windows.shown().empty());
    EXPECT_EQ(-1, station.link().connectedEntry());
}

TEST_F(linkClient, TheStationsEndWakesThePauseAndTheIdleWaitAtOnce)
{
    for (int32_t firstTry : {0, -1}) {
        start({testLinkAddress(1)}, firstTry);
        if (firstTry == 0) {
            ASSERT_TRUE(attemptsReach(1));
        }
        // The manual clock never moves: only the end can let the thread go (a stop that did not
        // wake it would hang the test).
        stop();
        station.markRunning();
        station.link().takeRequest();
        station.link().setStayDisconnected(false);
    }
}

// A station that none of its computers can load stops trying until an operator asks again: a
// line for each computer set aside, and one box once the last is.
TEST_F(linkClient, AStationThatNoComputerLoadsPostsOneBoxAndIdlesUntilAsked)
{
    const std::string badStation = "est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: ce qu'il a "
                                   "envoyé pendant le chargement n'est pas une station valide\u00a0; ";
    const std::string others = "les autres ordinateurs de la station sont essayés";
    const std::string noneLeft = "aucun autre ordinateur de la station ne reste à essayer\u00a0: elle n'est plus suivie "
                                 "ici jusqu'à une demande de branchement";
    const struct {
        const char* name;
        std::vector<int> addresses;
        std::vector<std::string> lines;
        std::string box;
    } rows[] = {
        {"one computer",
         {4},
         {"Usine : L'ordinateur Poste0 " + badStation + noneLeft},
         "Une erreur s'est produite en chargeant la station Usine de l'ordinateur Poste0."},
        {"two computers",
         {5, 193},
         {"Usine : L'ordinateur Poste0 " + badStation + others, "Usine : L'ordinateur Poste1 " + badStation + noneLeft},
         "Une erreur s'est produite en chargeant la station Usine des ordinateurs Poste0 et Poste1."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<scriptedServer>> servers;
        std::vector<uint32_t> entries;
        for (int n : row.addresses) {
            servers.push_back(std::make_unique<scriptedServer>(testLinkAddress(n)));
            ASSERT_TRUE(servers.back()->bound);
            entries.push_back(testLinkAddress(n));
        }
        const size_t linesBefore = journal.lines().size();
        const size_t boxesBefore = windows.shown().size();
        start(entries);
        for (auto& server : servers) {
            auto peer = server->acceptOpening();
            ASSERT_TRUE(peer);
            peer->send({0, 9}); // a record kind no station image has
            EXPECT_TRUE(peer->closedByClient());
        }
        ASSERT_TRUE(waitUntil([&] { return windows.shown().size() == boxesBefore + 1; }));
        ASSERT_TRUE(waitUntil([&] { return station.link().tryEntry() == -1; }));
        EXPECT_EQ(cp1252(row.box), windows.shown().back());
        clock.advance(5 * gremoteStation::linkPassPause);
        for (auto& server : servers)
            EXPECT_FALSE(server->accept(50)) << "idle until a request";
        EXPECT_EQ(boxesBefore + 1, windows.shown().size());
        EXPECT_EQ(row.addresses.size(), attemptsSoFar().size());
        const std::vector<std::string> since = journalTextsSince(linesBefore);
        ASSERT_EQ(row.lines.size(), since.size());
        EXPECT_EQ(row.lines, since);
        EXPECT_EQ('R', journal.lines().back()[0]);
        EXPECT_TRUE(sounds.all().empty()) << "never counted as connected";
        restart();
    }
}

namespace {
// A register record of a station of one register, as a server of that version (510 unless
// said) sends it, without its kind and name: the same record goes under as many names as a test
// likes.
std::vector<uint8_t> registerRecordAfterName(uint8_t& kind, int32_t version = 510)
{
    isolatedEnvironment env;
    EXPECT_EQ(stationResult::opened,
              readStationFile(gstr(env.dir().write("Seul.stn", "BISTATE_REG R\nTITLE \"Pompe\"\nEND\n").c_str())));
    gmemoryStream out;
    out.version = version;
    gregisterTable.findElement(gstr("R"))->write(out);
    out.flush();
    emptyStationTables();
    kind = out.bytes()[0];
    const size_t kindAndName = 1 + 4 + 1;
    return std::vector<uint8_t>(out.bytes() + kindAndName, out.bytes() + out.size());
}

// The record of register Ri, of that kind and the rest that registerRecordAfterName gave.
std::vector<uint8_t> namedRecord(uint8_t kind, const std::vector<uint8_t>& rest, int32_t i)
{
    gmemoryStream record;
    record.writeByte(kind);
    gstr(("R" + std::to_string(i)).c_str()).writeTo(record);
    record.writeBytes(rest.data(), static_cast<int32_t>(rest.size()));
    record.flush();
    return std::vector<uint8_t>(record.bytes(), record.bytes() + record.size());
}

// The records of registers R0, R1, ... as a server of this version sends them, one each.
std::vector<std::vector<uint8_t>> registerRecords(int32_t count)
{
    uint8_t kind = 0;
    const std::vector<uint8_t> rest = registerRecordAfterName(kind, gbyteStream::ownVersion);
    std::vector<std::vector<uint8_t>> records;
    for (int32_t i = 0; i < count; ++i)
        records.push_back(namedRecord(kind, rest, i));
    return records;
}

// An image of that many registers as a server sends it after the offer, without its end byte:
// groups of whole records of at least leastBytes each (the first behind the count and an empty
// library, the last taking what is left), and the items received once each group came.
struct groupedImage {
    std::vector<std::vector<uint8_t>> groups;
    std::vector<int32_t> itemsAfter;
    // The bytes of the groups before that one.
    int64_t bytesBefore(size_t group) const
    {
        int64_t n = 0;
        for (size_t g = 0; g < group; ++g)
            n += static_cast<int64_t>(groups[g].size());
        return n;
    }
};
groupedImage imageInGroups(int32_t registers, uint32_t leastBytes)
{
    const std::vector<std::vector<uint8_t>> records = registerRecords(registers);
    groupedImage image;
    image.groups.push_back(cat({int32(registers), {stationImage::libraryByte, 40, stationImage::startByte}}));
    image.itemsAfter.push_back(0);
    for (const std::vector<uint8_t>& record : records) {
        if (image.groups.back().size() >= leastBytes) {
            image.groups.emplace_back();
            image.itemsAfter.push_back(image.itemsAfter.back());
        }
        image.groups.back().insert(image.groups.back().end(), record.begin(), record.end());
        ++image.itemsAfter.back();
    }
    if (image.groups.size() > 1 && image.groups.back().size() < leastBytes) {
        std::vector<uint8_t>& before = image.groups[image.groups.size() - 2];
        before.insert(before.end(), image.groups.back().begin(), image.groups.back().end());
        image.itemsAfter[image.itemsAfter.size() - 2] = image.itemsAfter.back();
        image.groups.pop_back();
        image.itemsAfter.pop_back();
    }
    return image;
}

// An amount as the journal says it.
std::string amount(int64_t bytes) { return cp1252ToUtf8(formatByteAmount(bytes)); }

void linkClient::dripImage(scriptedPeer& peer, const groupedImage& image, size_t from, size_t to)
{
    for (size_t g = from; g < to; ++g) {
        if (g > from)
            clock.advance(linkClientBounds().imageWindowMs - 1);
        ASSERT_TRUE(peer.trySend(image.groups[g])) << g;
        ASSERT_TRUE(waitUntil([&] { return station.link().imageReceived() >= image.itemsAfter[g]; })) << g;
    }
}
}

// A computer at the station's address that sends a station without end used to make the viewer
// grow until memory ran out. The image is refused at its bound, journaled once, and the station
// waits, idle, for the operator.
TEST_F(linkClient, AnImageBeyondItsBoundIsRefusedJournaledOnceAndTheStationIdles)
{
    uint8_t kind = 0;
    const std::vector<uint8_t> rest = registerRecordAfterName(kind);
    const gstationImageLimits saved = stationImageLimits();
    const struct {
        const char* name;
        int64_t items;
        int64_t bytes;
        const char* bound;
    } rows[] = {
        {"items", 1000, saved.bytes, "1000 éléments"},
        {"bytes", saved.items, 64 * 1024, "64\u00a0Ko"},
    };
    scriptedServer server(testLinkAddress(6));
    ASSERT_TRUE(server.bound);
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        stationImageLimits().items = row.items;
        stationImageLimits().bytes = row.bytes;
        const size_t linesBefore = journal.lines().size();
        if (first)
            start({testLinkAddress(6)});
        else
            station.disconnect(true);
        first = false;
        auto peer = server.acceptOpening();
        ASSERT_TRUE(peer);
        // Without end: only the viewer's close stops it. Loopback buffers hold megabytes, so a
        // fixed count of records may all be taken before a fast viewer reaches its bound; the
        // peer sends until a send fails, giving up only after twenty seconds.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool cut = !peer->trySend({0});
        for (int32_t n = 0; !cut && std::chrono::steady_clock::now() < giveUp; n += 100) {
            std::vector<uint8_t> batch;
            for (int32_t i = n; i < n + 100; ++i) {
                const std::vector<uint8_t> record = namedRecord(kind, rest, i);
                batch.insert(batch.end(), record.begin(), record.end());
            }
            cut = !peer->trySend(batch);
        }
        if (!cut)
            peer->trySend({2, 26});
        ASSERT_TRUE(waitUntil([&] { return station.link().tryEntry() == -1; }));
        EXPECT_TRUE(cut) << "the viewer stopped reading";
        EXPECT_EQ(-1, station.link().connectedEntry());
        const std::vector<std::string> lines = journal.lines();
        ASSERT_EQ(linesBefore + 2, lines.size());
        EXPECT_EQ('R', lines[linesBefore][0]);
        EXPECT_EQ(std::string("Usine : L'image de la station envoyée par l'ordinateur Poste0 dépasse ") + row.bound +
                      "\u00a0; elle est refusée.",
                  afterDash(lines[linesBefore]));
        EXPECT_EQ("Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir, l'image "
                  "qu'il a envoyée étant refusée\u00a0; aucun autre ordinateur de la station ne reste à essayer\u00a0: elle "
                  "n'est plus suivie ici jusqu'à une demande de branchement",
                  afterDash(lines.back()));
    }
    EXPECT_EQ(2u, windows.shown().size()) << "the operator is told of each, as of any malformed station";
    stationImageLimits() = saved;
}

TEST_F(linkClient, ADropMovesToTheNextEntryAndTheServersEndBackToTheFirst)
{
    scriptedServer server(testLinkAddress(12));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(11), testLinkAddress(12), testLinkAddress(13)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 1; }));
    EXPECT_TRUE(station.allowsUserInterface());
    EXPECT_TRUE(waitUntil([&] { return windows.connects() == 1; })) << "the main window opens the station's screens";
    peer->close();
    ASSERT_TRUE(attemptsReach(3));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), entriesTried()) << "an unrequested drop tries the next entry";
    EXPECT_EQ(-1, station.link().connectedEntry());

    ASSERT_TRUE(pausing());
    clock.advance(gremoteStation::linkPassPause);
    peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 1; }));
    holdLink(*peer, 2, glinkLossPace::backAfterMs, 1);
    peer->send({81});
    ASSERT_TRUE(attemptsReach(6));
    const std::vector<int32_t> entries = entriesTried();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 1, 0}), std::vector<int32_t>(entries.begin(), entries.begin() + 6))
        << "after the server's end the first entry at once";

    const std::vector<std::string> expected = {
        cp1252("Usine : Branchée à l'ordinateur Poste1"),
        cp1252("Usine : Le branchement à l'ordinateur Poste1 a été rompu"),
        cp1252("Usine : Branchée à l'ordinateur Poste1"),
        cp1252("Usine : L'ordinateur Poste1 a fermé la station ou cessé de la servir\u00a0; elle n'est plus suivie ici "
               "jusqu'à son retour"),
    };
    std::vector<std::string> texts;
    for (const std::string& line : journalTexts())
        texts.push_back(utf8ToCp1252(line));
    EXPECT_EQ(expected, texts);
    const std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ('B', lines[0][0]);
    EXPECT_EQ('R', lines[1][0]) << "a loss is a fault";
    EXPECT_EQ('R', lines[3][0]) << "the station is no longer supervised here: a loss too";
    EXPECT_EQ((std::vector<std::string>{"son1", "son3", "son1", "son2"}), sounds.all());
}

// The console's end shuts every link as a request would: its line names the end as the cause,
// so that the next shift does not read a disconnection an operator asked for.
TEST_F(linkClient, TheConsolesEndSaysWhyItsStationIsDisconnected)
{
    scriptedServer server(testLinkAddress(211));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(211)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    station.removeAsConsoleEnds();
    thread.join();
    EXPECT_TRUE(journal.waitForLine("Usine : Débranchée de l'ordinateur Poste0\u00a0: la console s'arrête")) << journal.text();
}

// A server that let its follower link and broke the link at once, over and over, made two
// lines and two sounds a link. Its loss is now told at once, its return once the link held,
// with the count of those that came and broke meanwhile; soon after a return, only once the
// link held minutes.
TEST_F(linkClient, AServerThatLinksAndBreaksOverAndOverIsJournaledOnceUntilALinkHolds)
{
    scriptedServer server(testLinkAddress(231));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(231)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    int opened = 1;
    ASSERT_TRUE(waitUntil([&] { return windows.connects() == opened; }));
    auto relink = [&] {
        peer->close();
        ASSERT_TRUE(pausing());
        clock.advance(gremoteStation::linkPassPause);
        peer = server.acceptViewer();
        ASSERT_TRUE(peer);
        // Its screens are opened once whatever its link says was journaled.
        ASSERT_TRUE(waitUntil([&] { return windows.connects() == opened + 1; }));
        ++opened;
    };
    const std::string linked = "Usine : Branchée à l'ordinateur Poste0";
    const std::string broken = "Usine : Le branchement à l'ordinateur Poste0 a été rompu";
    constexpr int bounces = 20;
    for (int i = 0; i < bounces; ++i)
        ASSERT_NO_FATAL_FAILURE(relink());
    holdLink(*peer, opened, glinkLossPace::backAfterMs - 1, 1);
    EXPECT_EQ((std::vector<std::string>{linked, broken}), journalTexts()) << "not back until it held";
    holdLink(*peer, opened, 1, 2);
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{linked, broken,
                                        linked + "\u00a0; entre-temps, le branchement s'est rétabli puis rompu " +
                                            std::to_string(bounces - 1) + " fois"}),
              journalTexts());
    EXPECT_EQ((std::vector<std::string>{"son1", "son3", "son1"}), sounds.all()) << "each sound with its line";

    // Lost again soon after: said at once, back only once it held the longer pace.
    ASSERT_NO_FATAL_FAILURE(relink());
    ASSERT_EQ(4u, journal.lines().size());
    holdLink(*peer, opened, glinkLossPace::backAfterMs, 3);
    EXPECT_EQ(4u, journal.lines().size());
    holdLink(*peer, opened, glinkLossPace::relapseMs - glinkLossPace::backAfterMs, 4);
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 5; }));
    EXPECT_EQ(broken, journalTexts()[3]);
    EXPECT_EQ(linked, journalTexts()[4]);
    EXPECT_EQ((std::vector<std::string>{"son1", "son3", "son1", "son3", "son1"}), sounds.all());
}

TEST_F(linkClient, ADisconnectRequestSaysSoOnceAndWaitsForAConnectRequest)
{
    scriptedServer server(testLinkAddress(21));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(21), testLinkAddress(22)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    station.disconnect(false);
    ASSERT_TRUE(waitUntil([&] { return station.link().tryEntry() == -1 && station.link().connectedEntry() == -1; }));
    EXPECT_TRUE(peer->closedByClient());
    clock.advance(5 * gremoteStation::linkPassPause);
    EXPECT_FALSE(server.accept(50)) << "no attempt while disconnected";
    EXPECT_EQ(1u, attemptsSoFar().size());
    ASSERT_EQ(2u, journal.lines().size());
    EXPECT_EQ(cp1252("Usine : Débranchée de l'ordinateur Poste0"), utf8ToCp1252(afterDash(journal.lines()[1])));
    EXPECT_EQ((std::vector<std::string>{"son1", "son2"}), sounds.all());

    // The connect request wakes the idle thread at once: the clock has not moved.
    const uint32_t before = clock.tickCount();
    station.disconnect(true);
    peer = server.acceptViewer(2000);
    ASSERT_TRUE(peer);
    EXPECT_EQ(before, attemptsSoFar().back().tick);
    EXPECT_EQ(0, attemptsSoFar().back().entry);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));

    // A loss after the request was served is no request.
    peer->close();
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 4; }));
    EXPECT_EQ(cp1252("Usine : Le branchement à l'ordinateur Poste0 a été rompu"), utf8ToCp1252(afterDash(journal.lines()[3])));
}

TEST_F(linkClient, TheWatchdogWritesTheKeepAliveEverySecondWhileConnectedOnly)
{
    scriptedServer server(testLinkAddress(31));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(31)}, -1);
    std::thread watchdog(linkWatchdog, new gremoteStationRef(&station));
    clock.advance(3 * gremoteStation::keepAlivePeriod);
    ASSERT_TRUE(watchdogCaughtUp()) << "the seconds that passed while idle are behind it";
    station.disconnect(true);
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    EXPECT_TRUE(peer->read(1, 50).empty()) << "nothing was kept for the link while idle";
    for (int i = 0; i < 3; ++i) {
        clock.advance(gremoteStation::keepAlivePeriod);
        EXPECT_EQ((std::vector<uint8_t>{linkCode::keepAlive}), peer->read(1)) << i;
        ASSERT_TRUE(watchdogCaughtUp());
    }
    clock.advance(gremoteStation::keepAlivePeriod / 2);
    EXPECT_TRUE(peer->read(1, 50).empty()) << "not before the second is over";
    stop();
    watchdog.join();
    windows.connects();
    EXPECT_EQ(0, station.useCount()) << "the watchdog let its reference go";
}

TEST_F(linkClient, AServerWhoseHeartbeatsStopIsALostLinkTriedAgainWhileOneThatNeverSentThemMayBeSilent)
{
    shortenBounds();
    scriptedServer server(testLinkAddress(32));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(32)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    // A computer that never said it sends heartbeats is asked, once silent for the bound,
    // whether it is alive; answering, it keeps its link however long it stays silent.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(server.answerVersionProbe()) << i;
    EXPECT_EQ(0, station.link().connectedEntry());
    EXPECT_EQ(1u, journal.lines().size());

    // Its first heartbeat, then nothing: it hangs, and nobody asks it any more.
    peer->send({linkCode::programEnded, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == -1; }, 5000));
    // The loss is journaled once the station lock is released, after the link is marked down.
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() >= 2; }));
    ASSERT_EQ(2u, journal.lines().size());
    EXPECT_EQ(cp1252("Usine : Le branchement à l'ordinateur Poste0 a été rompu"), utf8ToCp1252(afterDash(journal.lines()[1])));
    EXPECT_EQ('R', journal.lines()[1][0]);

    // And it is tried again after the pause.
    ASSERT_TRUE(pausing());
    clock.advance(gremoteStation::linkPassPause);
    peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
}

// A server that stalls in the opening held its follower for as long as it stalled, silently,
// and the station's second computer was never tried. Every stage is now bounded: the loss is
// journaled once and the next computer links at once.
TEST_F(linkClient, AServerThatStallsAtAnyStageIsJournaledAndTheNextComputerLinksAtOnce)
{
    shortenBounds();
    const std::string hung = "Usine : L'ordinateur Poste0 ne répond plus pendant l'ouverture du branchement (après 1 s "
                             "d'attente)\u00a0; branchement abandonné, les essais continuent";
    const struct {
        const char* name;
        std::function<void(scriptedPeer&)> stall;
        std::vector<std::string> lines; // before the link to the second computer
    } rows[] = {
        {"never writes", [](scriptedPeer&) {}, {hung}},
        {"the offer, then nothing",
         [](scriptedPeer& peer) {
             peer.send(stampedOffer());
             EXPECT_EQ((std::vector<uint8_t>{1, 1}), peer.read(2)) << "the image asked for";
         },
         {hung}},
        {"half an image, then nothing",
         [](scriptedPeer& peer) {
             peer.send(stampedOffer());
             EXPECT_EQ(2u, peer.read(2).size());
             // Its count, an empty library and the records' start: the records never come.
             peer.send({0, 0, 0, 5, stationImage::libraryByte, 40, stationImage::startByte});
         },
         {hung}},
        {"linked, then nothing before any heartbeat",
         [](scriptedPeer& peer) {
             peer.send({0, 2, 26});
         },
         {"Usine : Branchée à l'ordinateur Poste0", "Usine : Le branchement à l'ordinateur Poste0 a été rompu"}},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(
            expectSecondLinksAtOnce(testLinkAddress(171 + 2 * n), testLinkAddress(172 + 2 * n), row.stall, row.lines));
        ++n;
    }
}

// One byte at a time within the silence bound, an opening could last as long as its server
// liked: the opening is owed whole within its own bound, on the one clock.
TEST_F(linkClient, AnOpeningThatDoesNotEndInItsBoundIsAHang)
{
    shortenBounds(60000);
    scriptedServer server(testLinkAddress(181));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(181)});
    auto peer = server.acceptOpening();
    ASSERT_TRUE(peer);
    const std::vector<uint8_t> offer = stampedOffer();
    peer->send(std::vector<uint8_t>(offer.begin(), offer.begin() + 3));
    clock.advance(linkClientBounds().openingMs - 1);
    EXPECT_FALSE(peer->closedByClient(50)) << "not before the bound";
    clock.advance(1);
    EXPECT_TRUE(peer->closedByClient());
    ASSERT_TRUE(waitUntil([&] { return !journal.lines().empty(); }));
    EXPECT_EQ("Usine : L'ordinateur Poste0 ne répond plus pendant l'ouverture du branchement (après 30 s d'attente)\u00a0; "
              "branchement abandonné, les essais continuent",
              journalTexts().front());
}

// After the image (or the cache), what came before the link was owed only each read within the
// silence bound: the signed-on user's record dripped a byte every few seconds held the follower
// for minutes (its two texts, about a week) and the station's second computer was never tried.
// It is owed whole, as the offer is.
TEST_F(linkClient, WhatFollowsTheImageIsOwedWholeAsTheOfferIs)
{
    shortenBounds(60000);
    const uint32_t bound = linkClientBounds().openingMs;
    const struct {
        const char* name;
        std::function<void(scriptedPeer&)> station;
    } rows[] = {
        {"a stamped offer's image",
         [](scriptedPeer& peer) {
             peer.send(stampedOffer());
             EXPECT_EQ(2u, peer.read(2).size());
             peer.send(cat({int32(0), {stationImage::libraryByte, 40, stationImage::startByte, stationImage::endByte}}));
         }},
        {"a station sent at once (510)",
         [](scriptedPeer& peer) {
             peer.send({stationImage::startByte, stationImage::endByte});
         }},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto drip = [&](scriptedPeer& peer) {
            row.station(peer);
            // Someone signed on there; the name's length and one byte of it.
            const std::vector<uint8_t> name = cat({{linkCode::otherSignedOn}, wire("Opératrice de nuit")});
            peer.send(std::vector<uint8_t>(name.begin(), name.begin() + 6));
            ASSERT_TRUE(waitUntil([&] { return station.link().owing() == gremoteLink::serverOwes::openingEnd; }));
            clock.advance(bound - 1);
            peer.send({name[6]});
            EXPECT_FALSE(peer.closedByClient(50)) << "not before the bound";
            clock.advance(1);
        };
        ASSERT_NO_FATAL_FAILURE(expectSecondLinksAtOnce(
            testLinkAddress(211 + 2 * n), testLinkAddress(212 + 2 * n), drip,
            {"Usine : L'ordinateur Poste0 ne répond plus pendant l'ouverture du branchement (après 30 s d'attente)\u00a0; "
             "branchement abandonné, les essais continuent"}));
        ++n;
    }
}

// A first computer that sent its image slowly held the follower for as long as the image lasted
// (a byte a second, never silent for the silence bound), with no journal line, and the station's
// second computer was never tried. Each window of the image must bring its least bytes: one that
// crawls is cut as its window ends, journaled, and the next computer linked at once.
TEST_F(linkClient, AnImageThatCrawlsIsCutAsItsWindowEndsAndTheNextComputerLinksAtOnce)
{
    const std::vector<uint8_t> record = registerRecords(1).front();
    const uint32_t window = linkClientBounds().imageWindowMs;
    auto crawl = [&](scriptedPeer& peer) {
        peer.send(stampedOffer());
        EXPECT_EQ((std::vector<uint8_t>{1, 1}), peer.read(2)) << "the image asked for";
        // 100 registers announced, an empty library, the records' start.
        peer.send({0, 0, 0, 100, stationImage::libraryByte, 40, stationImage::startByte});
        ASSERT_TRUE(waitUntil([&] { return station.link().imageTotal() == 100; })) << "the image's window runs from tick 0";
        size_t sent = 0;
        for (uint32_t at = 1000; at < window; at += 1000) {
            clock.advance(1000);
            ASSERT_TRUE(peer.trySend({record[sent++]}));
        }
        clock.advance(window - 1 - clock.tickCount());
        EXPECT_FALSE(peer.closedByClient(50)) << "not before the window ends";
        clock.advance(1);
    };
    ASSERT_NO_FATAL_FAILURE(expectSecondLinksAtOnce(testLinkAddress(191), testLinkAddress(192), crawl,
                                                    {"Usine : L'ordinateur Poste0 envoie l'image de la station trop lentement "
                                                     "(moins de 16\u00a0Kio en 10\u00a0s)\u00a0; branchement abandonné, les "
                                                     "essais continuent"}));
    EXPECT_EQ(window, clock.tickCount());
}

// What the window asks is a least rate, not a deadline: an image that brings its least bytes in
// each window loads however many windows it lasts, and once it lasts, the journal says so.
TEST_F(linkClient, AnImageThatKeepsItsLeastRateLoadsHoweverLongItLasts)
{
    savedBounds = linkClientBounds();
    linkClientBounds().imageLeastBytes = 1024;
    const uint32_t window = linkClientBounds().imageWindowMs;
    const groupedImage image = imageInGroups(200, linkClientBounds().imageLeastBytes);
    ASSERT_GE(image.groups.size(), 4u);
    scriptedServer server(testLinkAddress(204));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(204), testLinkAddress(205)});
    auto peer = acceptAskingImage(server);
    ASSERT_TRUE(peer);
    ASSERT_NO_FATAL_FAILURE(dripImage(*peer, image, 0, image.groups.size()));
    clock.advance(window - 1);
    peer->send({stationImage::endByte, linkCode::nobodySignedOn});
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 2; }));
    EXPECT_GE(clock.tickCount(), 3 * window) << "longer than any one window";
    // The fourth group came at 29,997, within the 30 s; what came next is the first after them.
    EXPECT_EQ((std::vector<std::string>{"Usine : L'image de la station arrive de l'ordinateur Poste0 depuis plus de 30\u00a0s (" +
                                            amount(image.bytesBefore(4)) + " reçus)\u00a0; le chargement continue",
                                        "Usine : Branchée à l'ordinateur Poste0"}),
              journalTexts());
    EXPECT_EQ('B', journal.lines()[0][0]) << "news, no fault";
    EXPECT_EQ((std::vector<int32_t>{0}), entriesTried());
    EXPECT_EQ(image.itemsAfter.back(), station.withTables([](const auto& t) { return t.registers.countEntries(); }));
}

// A first computer that sent its image just above its least rate held the follower for as long
// as the image lasted, silently, and the station's second computer was never tried. While
// another computer may serve the station, the image is owed whole within its bound: past it,
// its computer is set aside, journaled with how much came, and the next linked at once.
TEST_F(linkClient, AnImageNotWholeInItsBoundSetsItsComputerAsideAndTheNextLinksAtOnce)
{
    savedBounds = linkClientBounds();
    linkClientBounds().imageLeastBytes = 1024;
    linkClientBounds().imageWholeMs = 60000;
    const groupedImage image = imageInGroups(400, linkClientBounds().imageLeastBytes);
    ASSERT_GE(image.groups.size(), 8u);
    // A group each window less a tick: the seventh, at 59,994, leaves less than a window of the
    // whole, which is then what is owed.
    auto slow = [&](scriptedPeer& peer) {
        peer.send(stampedOffer());
        EXPECT_EQ((std::vector<uint8_t>{1, 1}), peer.read(2));
        const uint32_t startedAt = clock.tickCount();
        ASSERT_NO_FATAL_FAILURE(dripImage(peer, image, 0, 7));
        clock.advance(startedAt + 60000 - 1 - clock.tickCount());
        EXPECT_FALSE(peer.closedByClient(50)) << "not before the whole bound";
        clock.advance(1);
    };
    ASSERT_NO_FATAL_FAILURE(expectSecondLinksAtOnce(
        testLinkAddress(206), testLinkAddress(207), slow,
        {"Usine : L'image de la station arrive de l'ordinateur Poste0 depuis plus de 30\u00a0s (" + amount(image.bytesBefore(4)) +
             " reçus)\u00a0; le chargement continue",
         "Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: l'image de "
         "la station n'est pas venue en 1\u00a0min (" +
             amount(image.bytesBefore(7)) + " reçus)\u00a0; les autres ordinateurs de la station sont essayés"}));
}

// With no other computer to try, cutting the one that loads would only start its image again:
// it keeps loading past the whole bound, and the journal says so. A computer set aside for its
// pace is such a one once every other failed: it is tried again at the next pass, uncut.
TEST_F(linkClient, AnImageWithNoOtherComputerToTryKeepsLoadingPastItsBound)
{
    savedBounds = linkClientBounds();
    linkClientBounds().imageLeastBytes = 1024;
    linkClientBounds().imageWholeMs = 60000;
    const uint32_t window = linkClientBounds().imageWindowMs;
    const groupedImage image = imageInGroups(400, linkClientBounds().imageLeastBytes);
    ASSERT_GE(image.groups.size(), 9u);
    const std::string longLine = "Usine : L'image de la station arrive de l'ordinateur Poste0 depuis plus de 30\u00a0s (" +
                                 amount(image.bytesBefore(4)) + " reçus)\u00a0; le chargement continue";
    // The eighth group, at 69,993, is the first past the bound.
    const std::string keptOn = "Usine : L'image de la station n'est pas venue de l'ordinateur Poste0 en 1\u00a0min (" +
                               amount(image.bytesBefore(7)) +
                               " reçus), mais aucun autre ordinateur de la station ne peut la servir\u00a0: le chargement "
                               "continue";
    const struct {
        const char* name;
        std::vector<uint32_t> entries; // the first served by the test, the others by nobody
        std::vector<std::string> lines;
    } rows[] = {
        {"a station of one computer", {testLinkAddress(208)}, {longLine, keptOn, "Usine : Branchée à l'ordinateur Poste0"}},
        {"the other does not answer",
         {testLinkAddress(209), testLinkAddress(210)},
         {longLine,
          "Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: l'image de "
          "la station n'est pas venue en 1\u00a0min (" +
              amount(image.bytesBefore(7)) + " reçus)\u00a0; les autres ordinateurs de la station sont essayés",
          "Usine : Le branchement à l'ordinateur Poste1 ne s'établit pas\u00a0; nouvel essai chaque seconde",
          "Usine : Les autres ordinateurs de la station ont échoué\u00a0: l'ordinateur Poste0, écarté, est essayé de nouveau",
          keptOn, "Usine : Branchée à l'ordinateur Poste0"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scriptedServer server(row.entries.front());
        ASSERT_TRUE(server.bound);
        const size_t linesBefore = journal.lines().size();
        start(row.entries);
        auto peer = acceptAskingImage(server);
        ASSERT_TRUE(peer);
        if (row.entries.size() > 1) {
            // Cut as the whole bound passes, while the other is still to be tried.
            const uint32_t startedAt = clock.tickCount();
            ASSERT_NO_FATAL_FAILURE(dripImage(*peer, image, 0, 7));
            clock.advance(startedAt + 60000 - clock.tickCount());
            EXPECT_TRUE(peer->closedByClient());
            ASSERT_TRUE(pausing());
            clock.advance(gremoteStation::linkPassPause);
            peer = acceptAskingImage(server);
            ASSERT_TRUE(peer);
        }
        ASSERT_NO_FATAL_FAILURE(dripImage(*peer, image, 0, image.groups.size()));
        clock.advance(window - 1);
        peer->send({stationImage::endByte, linkCode::nobodySignedOn});
        ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
        ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == linesBefore + row.lines.size(); }));
        EXPECT_EQ(row.lines, journalTextsSince(linesBefore));
        EXPECT_TRUE(windows.shown().empty());
        restart();
    }
}

// Bad data while a station loaded ended the follower's tries on every computer of the station
// until an operator asked again: a box, no journal line, and the second computer never tried. The
// computer that sent it is set aside with a line that says why, and the next one links at once.
TEST_F(linkClient, AComputerWhoseStationDoesNotLoadIsSetAsideAndTheNextLinksAtOnce)
{
    // Beyond a megabyte of memory: a bistate register with its title counts about a kilobyte.
    const std::vector<std::vector<uint8_t>> records = registerRecords(1200);
    // The memory bound a row makes small comes back after each row, however it ends.
    const struct keptLimits {
        gstationImageLimits saved = stationImageLimits();
        ~keptLimits() { stationImageLimits() = saved; }
    } kept;
    const std::string next = "\u00a0; les autres ordinateurs de la station sont essayés";
    const struct {
        const char* name;
        std::function<void(scriptedPeer&)> send;
        std::vector<std::string> lines; // before the link to the second computer
    } rows[] = {
        {"a first byte that is no offer",
         [](scriptedPeer& peer) { peer.send({'X'}); },
         {"Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: ce qu'il a "
          "envoyé pendant le chargement n'est pas une station valide" +
          next}},
        {"heartbeats in place of the image",
         [](scriptedPeer& peer) {
             peer.send(stampedOffer());
             EXPECT_EQ(2u, peer.read(2).size());
             // The first is refused already: the others may find the connection closed.
             for (int i = 0; i < 3; ++i)
                 peer.trySend({linkCode::programEnded, 0xFF, 0xFF, 0xFF, 0xFF});
         },
         {"Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: ce qu'il a "
          "envoyé pendant le chargement n'est pas une station valide" +
          next}},
        // Said in megabytes, as the operator sets RemoteStationMemory.
        {"a station beyond the memory the follower gives it",
         [&](scriptedPeer& peer) {
             stationImageLimits().memory = int64_t{1} << 20;
             peer.send(stampedOffer());
             EXPECT_EQ(2u, peer.read(2).size());
             std::vector<uint8_t> image =
                 cat({int32(static_cast<int32_t>(records.size())), {stationImage::libraryByte, 40, stationImage::startByte}});
             for (const auto& record : records)
                 image.insert(image.end(), record.begin(), record.end());
             image.push_back(stationImage::endByte);
             image.push_back(linkCode::nobodySignedOn);
             peer.trySend(image);
         },
         {"Usine : L'image de la station envoyée par l'ordinateur Poste0 dépasse 1\u00a0Mo de mémoire\u00a0; elle est "
          "refusée.",
          "Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir, l'image qu'il a "
          "envoyée étant refusée" +
              next}},
    };
    // No box: a computer of the station still loads it.
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(
            expectSecondLinksAtOnce(testLinkAddress(194 + 2 * n), testLinkAddress(195 + 2 * n), row.send, row.lines));
        stationImageLimits() = kept.saved;
        ++n;
    }
}

// A computer set aside would send the same again: the passes go on over the others only. While
// they all failed it was never tried again, even once it served good images, until an operator
// asked. Once every other failed a whole pass and its pause is over, it is tried again, journaled
// once however often that comes.
TEST_F(linkClient, AComputerSetAsideIsTriedAgainOnceEveryOtherFailed)
{
    const uint32_t retryPause = gremoteLink::setAsideRetryPause;
    scriptedServer refused(testLinkAddress(200));
    ASSERT_TRUE(refused.bound);
    start({testLinkAddress(200), testLinkAddress(201)});
    const uint32_t startedAt = clock.tickCount();
    // Sends what is no station, then waits its set-aside pause out.
    auto refuseAndWait = [&](size_t attemptsBefore) {
        auto peer = refused.acceptOpening();
        ASSERT_TRUE(peer);
        peer->send({'X'});
        ASSERT_NO_FATAL_FAILURE(waitOutSetAside(attemptsBefore));
    };
    ASSERT_NO_FATAL_FAILURE(refuseAndWait(0));
    ASSERT_NO_FATAL_FAILURE(refuseAndWait(4));
    // Good at last: it links.
    auto peer = refused.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    const std::vector<attempt> seen = attemptsSoFar();
    std::vector<std::pair<int32_t, uint32_t>> tried;
    for (const attempt& a : seen)
        tried.emplace_back(a.entry, a.tick - startedAt);
    EXPECT_EQ((std::vector<std::pair<int32_t, uint32_t>>{{0, 0},
                                                         {1, 0},
                                                         {1, retryPause - 1000},
                                                         {1, retryPause},
                                                         {0, retryPause + 1000},
                                                         {1, retryPause + 1000},
                                                         {1, 2 * retryPause},
                                                         {1, 2 * retryPause + 1000},
                                                         {0, 2 * retryPause + 2000}}),
              tried);
    ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == 4; }));
    EXPECT_EQ((std::vector<std::string>{
                  "Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: ce "
                  "qu'il a envoyé pendant le chargement n'est pas une station valide\u00a0; les autres ordinateurs de la "
                  "station sont essayés",
                  "Usine : Le branchement à l'ordinateur Poste1 ne s'établit pas\u00a0; nouvel essai chaque seconde",
                  "Usine : Les autres ordinateurs de la station ont échoué\u00a0: l'ordinateur Poste0, écarté, est essayé de "
                  "nouveau",
                  "Usine : Branchée à l'ordinateur Poste0"}),
              journalTexts());
    EXPECT_TRUE(windows.shown().empty());
}

// A computer whose image passed its bound wrote its refusal each time it was tried again, twice
// a minute while the station's other computer could not be reached. The refusal is now told
// once for the computer and the bound, and again only after the peer lines' pace, with the
// count of those not told.
TEST_F(linkClient, AnImageRefusedAtItsBoundAgainAndAgainIsJournaledOnceAPace)
{
    const uint32_t retryPause = gremoteLink::setAsideRetryPause;
    const gstationImageLimits saved = stationImageLimits();
    stationImageLimits().items = 5;
    struct restore {
        gstationImageLimits limits;
        ~restore() { stationImageLimits() = limits; }
    } restored{saved};
    uint8_t kind = 0;
    const std::vector<uint8_t> rest = registerRecordAfterName(kind);
    std::vector<uint8_t> beyond = {0};
    for (int32_t i = 0; i < 10; ++i) {
        const std::vector<uint8_t> record = namedRecord(kind, rest, i);
        beyond.insert(beyond.end(), record.begin(), record.end());
    }
    scriptedServer refused(testLinkAddress(233));
    ASSERT_TRUE(refused.bound);
    start({testLinkAddress(233), testLinkAddress(234)});
    // Refused, then tried again once the other failed for the pause (and then some).
    size_t attempts = 0;
    auto refuseOnce = [&](uint32_t then) {
        auto peer = refused.acceptOpening();
        ASSERT_TRUE(peer);
        peer->trySend(beyond);
        ASSERT_NO_FATAL_FAILURE(waitOutSetAside(attempts, then));
        attempts += 4;
    };
    const std::string refusal =
        "Usine : L'image de la station envoyée par l'ordinateur Poste0 dépasse 5 éléments\u00a0; elle est refusée.";
    for (int i = 0; i < 4; ++i)
        ASSERT_NO_FATAL_FAILURE(refuseOnce(i == 3 ? gpeerLinePace::paceMs : 0));
    EXPECT_EQ((std::vector<std::string>{
                  refusal,
                  "Usine : L'ordinateur Poste0 est écarté tant qu'un autre ordinateur de la station peut la servir, l'image "
                  "qu'il a envoyée étant refusée\u00a0; les autres ordinateurs de la station sont essayés",
                  "Usine : Le branchement à l'ordinateur Poste1 ne s'établit pas\u00a0; nouvel essai chaque seconde",
                  "Usine : Les autres ordinateurs de la station ont échoué\u00a0: l'ordinateur Poste0, écarté, est essayé de "
                  "nouveau"}),
              journalTexts());
    // Past the pace: told again, with the count of those not told and how long they took.
    ASSERT_NO_FATAL_FAILURE(refuseOnce(0));
    const uint32_t minutes = (4 * (retryPause + gremoteStation::linkPassPause) + gpeerLinePace::paceMs) / 60000;
    ASSERT_EQ(5u, journal.lines().size());
    EXPECT_EQ(refusal + " (et 3 fois de plus en " + std::to_string(minutes) + "\u00a0min, sans ligne au journal)",
              journalTexts()[4]);
    EXPECT_EQ('R', journal.lines()[4][0]);
    EXPECT_TRUE(windows.shown().empty()) << "the other computer is still tried";
}

// A first computer that demanded a sign-on left a follower with no remembered user waiting on
// its dialog without a line in the journal, and a cancel gave up every computer of the station.
// The wait is journaled, and a cancel sets that computer aside while the next links.
TEST_F(linkClient, ACancelledSignOnGivesUpThatComputerNotTheStation)
{
    scriptedVerification dialog; // answers nothing: Cancel
    size_t linesWhenAsked = 0;
    dialog.whenAsked = [&] { linesWhenAsked = journal.lines().size(); };
    ASSERT_NO_FATAL_FAILURE(expectSecondLinksAtOnce(
        testLinkAddress(202), testLinkAddress(203), [](scriptedPeer& peer) { peer.send({'4'}); },
        {"Usine : L'ordinateur Poste0 demande une identification pour le branchement\u00a0; la console attend qu'un "
         "usager l'entre ici",
         "Usine : Identification à l'ordinateur Poste0 abandonnée ici\u00a0; cet ordinateur est écarté jusqu'au prochain "
         "branchement de la station\u00a0; les autres ordinateurs de la station sont essayés"}));
    EXPECT_EQ(1u, linesWhenAsked) << "the wait was journaled before the dialog asked";
    EXPECT_EQ(1u, dialog.requests().size());
}

// A server that closes the opening at once (no anonymous place left, an address it does not
// admit) left its follower trying without a word while the server journaled the refusal; one
// that closed while its image came said nothing either.
TEST_F(linkClient, AServerThatClosesTheOpeningIsJournaledOnceWhileTheFollowerTries)
{
    const struct {
        const char* name;
        std::function<void(scriptedPeer&)> beforeTheClose;
        std::string line;
    } rows[] = {
        {"at once", [](scriptedPeer&) {},
         "Usine : L'ordinateur Poste0 refuse le branchement\u00a0: il le ferme dès l'ouverture, sans dire pourquoi "
         "(places sans identification prises, adresse non admise ou branchements interdits)\u00a0; les essais continuent"},
        {"while its image comes",
         [](scriptedPeer& peer) {
             peer.send(stampedOffer());
             EXPECT_EQ(2u, peer.read(2).size());
             peer.send({0, 0, 0, 5, stationImage::libraryByte, 40, stationImage::startByte});
         },
         "Usine : Le branchement à l'ordinateur Poste0 a été rompu pendant le chargement de la station\u00a0; les "
         "essais continuent"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t address = testLinkAddress(183 + n++);
        scriptedServer server(address);
        ASSERT_TRUE(server.bound);
        const size_t linesBefore = journal.lines().size();
        start({address});
        for (int i = 0; i < 3; ++i) {
            auto peer = server.acceptOpening();
            ASSERT_TRUE(peer) << i;
            row.beforeTheClose(*peer);
            peer->close();
            ASSERT_TRUE(pausing()) << i;
            clock.advance(gremoteStation::linkPassPause);
        }
        auto peer = server.acceptViewer();
        ASSERT_TRUE(peer);
        ASSERT_TRUE(waitUntil([&] { return journal.lines().size() == linesBefore + 2; }));
        EXPECT_EQ((std::vector<std::string>{row.line, "Usine : Branchée à l'ordinateur Poste0"}), journalTextsSince(linesBefore));
        EXPECT_EQ('R', journal.lines()[linesBefore][0]);
        // The end's wake, which nobody took, would cut the next row's first pause short.
        restart();
    }
}

TEST(linkClientCounts, TheAlarmCountsMoveWithEachRegistersFlagsAndTheWindowHearsOfZero)
{
    gremoteStation station;
    const struct {
        const char* name;
        bool oldA, oldB, newA, newB;
        int32_t alarms, unacknowledged;
        bool windowTold; // the unacknowledged count went from or to zero
    } rows[] = {
        {"a new alarm", false, false, true, true, 1, 1, true},
        {"a second one", false, false, true, true, 2, 2, false},
        {"one acknowledged", true, true, true, false, 2, 1, false},
        {"nothing changed", true, false, true, false, 2, 1, false},
        {"the other acknowledged", true, true, true, false, 2, 0, true},
        {"one ends", true, false, false, false, 1, 0, false},
    };
    for (const auto& r : rows) {
        const int32_t before = gnetworkChangeCount.load();
        const int32_t linksBefore = glinkChangeCount.load();
        station.updateAlarmCounts(r.oldA, r.oldB, r.newA, r.newB);
        EXPECT_EQ(r.alarms, station.alarmCount()) << r.name;
        EXPECT_EQ(r.unacknowledged, station.unacknowledgedCount()) << r.name;
        EXPECT_EQ(r.windowTold, gnetworkChangeCount.load() != before) << r.name;
        EXPECT_EQ(linksBefore, glinkChangeCount.load()) << r.name << ": the connection list shows no alarms";
    }
}

namespace {
// Windows whose close runs on another thread that needs the station's lock, as a screen view
// that reads the station while it closes.
class lockingWindows : public gwindowPoster {
public:
    explicit lockingWindows(gremoteStation& station) : station(station) { previous = gwindowPoster::install(this); }
    ~lockingWindows() override { gwindowPoster::install(previous); }
    bool post(gwindowHandle, gwindowMessage) override { return false; }
    int64_t send(gwindowHandle window, gwindowMessage) override
    {
        bool got = false;
        std::thread closing([&] {
            gmutexLock hold(stationLockOf(station), gtimeout(2000));
            got = hold.isLocked();
        });
        closing.join();
        closed.push_back({window, got});
        return 0;
    }
    int32_t removePosted(gwindowHandle, uint32_t) override { return 0; }
    bool isWindow(gwindowHandle) override { return true; }
    void invalidate(gwindowHandle, const grect*) override {}
    std::vector<std::pair<gwindowHandle, bool>> closed;

private:
    gremoteStation& station;
    gwindowPoster* previous;
};
}

TEST(linkClientWindowsClose, TheStationsScreenWindowsCloseWithoutItsLockHeld)
{
    gremoteStation station;
    stationTables(station).screens.defineElement(gstr("A"), stationTables(station).forwardReferences)->window.handle = 41;
    stationTables(station).screens.defineElement(gstr("B"), stationTables(station).forwardReferences);
    lockingWindows windows(station);
    station.closeScreenWindows();
    EXPECT_EQ((std::vector<std::pair<gwindowHandle, bool>>{{41, true}}), windows.closed)
        << "only the screen with a window, and its close could take the lock";
    stationTables(station).screens.deleteAllEntries();
}

TEST_F(linkClient, EachEndOfTheLinkIsJournaledWithTheStationLockReleased)
{
    // The journal's lock and the log window's are taken with no link lock held: each entry
    // looks, from another thread, whether the station lock is free.
    class stationLockProbe : public plogDisplay {
    public:
        explicit stationLockProbe(gremoteStation& station) : station(station) {}
        void postLogWindowText(const gstr& text, plogKind) override
        {
            bool free = false;
            std::thread([&] {
                free = stationLockOf(station).lock(gtimeout(5000));
                if (free)
                    stationLockOf(station).release();
            }).join();
            std::lock_guard<std::mutex> hold(lock);
            seen.push_back({afterDash(text.c_str()), free});
        }
        void postInformationBox(const gstr&) override {}
        std::vector<std::pair<std::string, bool>> entries()
        {
            std::lock_guard<std::mutex> hold(lock);
            return seen;
        }

    private:
        gremoteStation& station;
        std::mutex lock;
        std::vector<std::pair<std::string, bool>> seen;
    } probe(station);
    plog::setDisplay(&probe);

    scriptedServer server(testLinkAddress(161));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(161)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    peer->close();
    ASSERT_TRUE(pausing());
    clock.advance(gremoteStation::linkPassPause);
    peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    holdLink(*peer, 2, glinkLossPace::backAfterMs, 1);
    peer->send({linkCode::serverStopped});
    peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));
    // Back soon after its last return: told once it held the longer pace.
    holdLink(*peer, 3, glinkLossPace::relapseMs, 2);
    station.disconnect(false);
    ASSERT_TRUE(waitUntil([&] { return probe.entries().size() == 6; }));
    stop();
    plog::setDisplay(&journal.display);

    const std::vector<std::pair<std::string, bool>> expected = {
        {cp1252("Usine : Branchée à l'ordinateur Poste0"), true},
        {cp1252("Usine : Le branchement à l'ordinateur Poste0 a été rompu"), true},
        {cp1252("Usine : Branchée à l'ordinateur Poste0"), true},
        {cp1252("Usine : L'ordinateur Poste0 a fermé la station ou cessé de la servir\u00a0; elle n'est plus suivie ici "
                "jusqu'à son retour"),
         true},
        {cp1252("Usine : Branchée à l'ordinateur Poste0"), true},
        {cp1252("Usine : Débranchée de l'ordinateur Poste0"), true},
    };
    EXPECT_EQ(expected, probe.entries());
}

namespace {
// A journal entry as a server of version 510 forwards it: an ordinary line, shown, dated.
std::vector<uint8_t> forwardedEntry(const std::string& text)
{
    return cat({{linkCode::journalEntry, 0, 0}, int32(1), int32(2), int32(2030), int32(3), int32(4), int32(5), wire(text)});
}

// A message the follower answers at once (its station shows nothing more to the operator), so
// that the server knows all it sent before was read.
std::vector<uint8_t> answeredAtOnce(int32_t number)
{
    return cat({{linkCode::stationClosing, linkCode::informationMessage}, int32(number), wire("Prog"), wire("Info")});
}
}

// A server that forwards journal lines without end used to fill its follower's journal as fast
// as it sent them (two million lines in 15 s), and the follower's own lines were cut out of the
// file within a second. What one computer writes there is now a share of the journal's bound,
// and every line it sent is either written or counted in a line that says so.
TEST_F(linkClient, AServerThatFloodsTheJournalCannotPushTheFollowersOwnLinesOut)
{
    // A journal of 64 KB: its cut keeps the newest 32 KB.
    plog::setSizeLimit(64 * 1024);
    glinkJournalBudget budget;
    budget.fitTo(64 * 1024);
    scriptedServer server(testLinkAddress(41));
    ASSERT_TRUE(server.bound);
    start({testLinkAddress(41)});
    auto peer = server.acceptViewer();
    ASSERT_TRUE(peer);
    ASSERT_TRUE(waitUntil([&] { return station.link().connectedEntry() == 0; }));

    constexpr int flood = 3000;
    std::vector<uint8_t> lines;
    char text[32];
    for (int i = 0; i < flood; ++i) {
        std::snprintf(text, sizeof text, "ligne %04d", i);
        const std::vector<uint8_t> entry = forwardedEntry(text);
        lines.insert(lines.end(), entry.begin(), entry.end());
    }
    peer->send(cat({lines, answeredAtOnce(1)}));
    EXPECT_EQ(cat({{linkCode::informationMessage}, int32(1)}), peer->read(5));

    // The burst passed, each line charged its text and its frame; the rest was dropped.
    const auto written = static_cast<int>(budget.burstBytes() / (10 + 5 + glinkJournalBudget::lineFrameBytes));
    std::vector<std::string> expected = {"Usine : Branchée à l'ordinateur Poste0"};
    for (int i = 0; i < written; ++i) {
        std::snprintf(text, sizeof text, "ligne %04d", i);
        expected.push_back(std::string("Usine : ") + text);
    }
    EXPECT_EQ(expected, journalTexts()) << "the follower's own line stays";

    // The flood paused for a heartbeat, once the pace paid for it: the count told, once.
    clock.advance(3600000);
    const std::vector<uint8_t> heartbeat = {linkCode::programEnded, 0xFF, 0xFF, 0xFF, 0xFF};
    peer->send(cat({heartbeat, heartbeat, forwardedEntry("fin"), answeredAtOnce(2)}));
    EXPECT_EQ(cat({{linkCode::informationMessage}, int32(2)}), peer->read(5));
    expected.push_back("Usine : " + std::to_string(flood - written) +
                       " lignes du journal de la station non écrites ici\u00a0: elle en envoie plus que ce poste n'en prend "
                       "(4\u00a0Kio par heure, 2\u00a0Kio d'un coup)");
    expected.push_back("Usine : fin");
    EXPECT_EQ(expected, journalTexts());
    EXPECT_EQ('R', journal.lines()[expected.size() - 2][0]) << "a loss, in the fault's colour";
}
