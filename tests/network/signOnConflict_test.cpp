// A sign-on that would force out a lower user at the other computer: the operator's answer
// goes back over the link that asked, written by the link side and never by the asking thread,
// and a link that went meanwhile hears nothing. And what else the follower does with the
// answers to its sign-on: an acceptance told once the record holds the level, whatever their
// order; a refusal for the level, and a user forced out, journaled.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/fsocketError.h"
#include "base/gthread.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "network/glinkAnswer.h"
#include "network/glinkEvent.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/textcodec.h"
#include "support/linkWire.h"
#include "support/recordingPoster.h"
#include "support/scriptedAnswers.h"
#include "support/scriptedLinkServer.h"
#include "support/stationLinkDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"
#include "support/stationTablesDoor.h"

namespace {
using bytes = std::vector<uint8_t>;

const bytes digest = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const char passwordText[] = "ABCDEFGHIJKLMNOPQRST"; // what a peer below 511 sends: a text of 20 bytes

// What the peer sends for the conflict, as its version has it.
bytes conflictFrom(int32_t version)
{
    return version >= gsignOnConflict::digestVersion ? cat({{linkCode::signOnConflict}, wire("marie"), digest})
                                                     : cat({{linkCode::signOnConflict}, wire("marie"), wire(passwordText)});
}

class silentSounds : public gsoundOutput {
public:
    bool playFile(const std::string&) override { return true; }
    void ringBell() override {}
    void beep(uint32_t, uint32_t) override {}
    void pause(uint32_t) override {}
};

// Message 25: this console's own sign-on there, as a peer of that version writes it.
bytes yourSignOn(const char* name, int32_t level, int32_t version)
{
    gsignOnState record(0);
    record.setFromSession(gstr(name), gstr(), level, gdateTime::invalid, false);
    gmemoryStream out;
    out.version = version;
    out.writeByte(linkCode::yourSignOn);
    record.writeTo(out);
    out.flush();
    return bytes(out.bytes(), out.bytes() + out.size());
}

// Message 12: a line of the computer's journal, which the follower writes as it reads it.
bytes journalEntry(const char* text, int32_t version)
{
    gmemoryStream out;
    out.version = version;
    plog::sendEntry(out, gdateTime::fromFileTimeOrNow(static_cast<uint64_t>(fileTimeFromUnix(1700000000, 0))), gstr(text),
                    plogKind::ordinary, plogWindow::shown);
    out.flush();
    return bytes(out.bytes(), out.bytes() + out.size());
}

// The main window, noting this console's level at the station as each sign-on answer is
// posted: what a command that waited for the sign-on finds when it runs.
class answersWithLevel : public recordingPoster {
public:
    answersWithLevel(gremoteStation& station, gwindowHandle mainWindow) : station(station) { addWindow(mainWindow); }
    bool post(gwindowHandle window, gwindowMessage message) override
    {
        if (message.message == msgSignOnAnswer) {
            std::lock_guard<std::mutex> hold(lock);
            answers.emplace_back(message.wParam, station.signOn().levels().userLevel.load());
        }
        return recordingPoster::post(window, std::move(message));
    }
    std::vector<std::pair<uint64_t, int32_t>> seen()
    {
        std::lock_guard<std::mutex> hold(lock);
        return answers;
    }

private:
    gremoteStation& station;
    std::mutex lock;
    std::vector<std::pair<uint64_t, int32_t>> answers;
};

// Answers the box as scripted, running `during` first, as the world moves while it shows.
class operatorAnswers : public scriptedAnswers {
public:
    messageAnswer show(const char* text, uint32_t style) override
    {
        if (during)
            during();
        return scriptedAnswers::show(text, style);
    }
    std::function<void()> during;
};

class signOnConflict : public ::testing::Test {
protected:
    static constexpr gwindowHandle mainWindowHandle = 77;

    void SetUp() override
    {
        registryClose();
        previousClock = gclock::install(&clock);
        previousSounds = gsoundOutput::install(&sounds);
        poster.addWindow(mainWindowHandle);
        registerMainWindow(mainWindowHandle);
        station.name = gstr("Usine");
        station.computers().setComputerCount(1);
        station.computers().setComputerName(0, gstr("Poste0"));
    }
    void TearDown() override
    {
        if (thread.joinable()) {
            station.remove();
            thread.join();
        }
        // The posts and the writers hold counted references to the station: they go first.
        poster.take();
        EXPECT_TRUE(linkAnswerWriters().waitForZero(gtimeout(10000)));
        linkAnswerWriters().settle();
        registerMainWindow(noWindow);
        gsoundOutput::install(previousSounds);
        gclock::install(previousClock);
        registryClose();
    }

    // The station's link thread started towards the server's address.
    void start(uint32_t address)
    {
        station.computers().setAddresses({address});
        station.link().setTryEntry(0);
        thread = std::thread([this] { station.link().run(); });
    }
    // The next connection, opened as a peer of that version opens it, with nothing in its
    // station and nobody signed on; returns once the station sees the link up.
    std::unique_ptr<scriptedPeer> linkUp(scriptedServer& server, int32_t version)
    {
        const int32_t before = station.linkEstablishments();
        std::unique_ptr<scriptedPeer> peer;
        if (version < gsignOnConflict::digestVersion) {
            peer = server.acceptViewer();
        } else {
            peer = server.accept();
            if (!peer)
                return nullptr;
            EXPECT_EQ(5u, peer->read(5).size());
            peer->send(cat({{'%'}, int32(version)}));
            EXPECT_EQ(bytes{1}, peer->read(1)) << "the library asked";
            peer->send({0x26, 0x28, 0x00, 0x02, 26});
        }
        EXPECT_TRUE(waitUntil([&] { return station.linkEstablishments() != before && station.link().connectedEntry() == 0; }));
        return peer;
    }
    // The conflict as the link thread posted it to the main window.
    std::unique_ptr<gsignOnConflict> conflictPosted()
    {
        std::unique_ptr<gsignOnConflict> conflict;
        waitUntil([&] {
            for (recordingPoster::posted& p : poster.take())
                if (p.message.message == msgSignOnConflict)
                    conflict = std::move(dynamic_cast<gpayload<std::unique_ptr<gsignOnConflict>>&>(*p.message.payload).value);
            return conflict != nullptr;
        });
        return conflict;
    }
    // The sign-on answers posted to the main window since the last look.
    std::vector<uint64_t> signOnAnswers()
    {
        std::vector<uint64_t> answers;
        for (recordingPoster::posted& p : poster.take())
            if (p.message.message == msgSignOnAnswer)
                answers.push_back(p.message.wParam);
        return answers;
    }
    // The link thread stopped after a row, ready to start again.
    void stopLink()
    {
        station.remove();
        thread.join();
        station.markRunning();
        station.link().takeRequest();
    }
    // Waits until the link thread has noticed the loss and pauses before its next pass.
    bool linkLost()
    {
        return waitUntil([&] { return station.link().connectedEntry() == -1 && station.link().isPausing(); });
    }

    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    silentSounds sounds;
    gsoundOutput* previousSounds = nullptr;
    recordingPoster poster;
    gremoteStation station;
    std::thread thread;
};
}

TEST_F(signOnConflict, TheOperatorsAnswerGoesBackOverTheLinkThatAskedWrittenByTheLinkSide)
{
    struct row {
        const char* name;
        int32_t version;
        messageAnswer button;
        bytes sent;                   // what the peer then reads
        std::vector<uint64_t> posted; // the sign-on answers posted to the main window
    };
    const row rows[] = {
        {"511, OK: the name and the 20 digest bytes",
         511,
         messageAnswer::ok,
         cat({{linkCode::forcedSignOn}, wire("marie"), digest}),
         {}},
        {"510, OK: the password as a text",
         510,
         messageAnswer::ok,
         cat({{linkCode::forcedSignOn}, wire("marie"), wire(passwordText)}),
         {}},
        {"511, Cancel: the sign-on dialog takes another try", 511, messageAnswer::cancel, {}, {0}},
        {"510, Cancel: nothing on either side", 510, messageAnswer::cancel, {}, {}},
        {"511, no box could show: as Cancel", 511, messageAnswer::none, {}, {0}},
    };
    scriptedServer server(testLinkAddress(131));
    ASSERT_TRUE(server.bound);
    for (const row& r : rows) {
        start(testLinkAddress(131));
        auto peer = linkUp(server, r.version);
        ASSERT_TRUE(peer) << r.name;
        poster.take();
        peer->send(conflictFrom(r.version));
        std::unique_ptr<gsignOnConflict> conflict = conflictPosted();
        ASSERT_TRUE(conflict) << r.name;

        operatorAnswers user;
        user.answer(r.button);
        {
            // A writer may hold the station's lock for as long as its peer does not read: the
            // question neither waits for it nor writes its answer itself.
            std::mutex lock;
            std::condition_variable changed;
            bool holding = false, done = false;
            std::thread writer([&] {
                gmutexLock busy(stationLockOf(station));
                std::unique_lock<std::mutex> hold(lock);
                holding = true;
                changed.notify_all();
                changed.wait(hold, [&] { return done; });
            });
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [&] { return holding; });
            }
            conflict->ask();
            EXPECT_TRUE(peer->read(1, 100).empty()) << r.name << ": nothing leaves while the lock is held";
            {
                std::lock_guard<std::mutex> hold(lock);
                done = true;
                changed.notify_all();
            }
            writer.join();
        }
        ASSERT_EQ(1u, user.questions().size()) << r.name;
        EXPECT_EQ(utf8ToCp1252("Quelqu'un avec une autorisation inférieure est déjà entré à Usine. Il sera forcé de "
                               "sortir si vous entrez."),
                  user.questions()[0].text)
            << r.name;
        EXPECT_EQ(messageStyle::okCancel | messageStyle::iconExclamation, user.questions()[0].style) << r.name;
        EXPECT_EQ(r.sent, peer->read(r.sent.size())) << r.name;
        ASSERT_TRUE(linkAnswerWriters().waitForZero(gtimeout(10000))) << r.name;
        EXPECT_TRUE(peer->read(1, 100).empty()) << r.name << ": nothing more";
        EXPECT_EQ(r.posted, signOnAnswers()) << r.name;

        conflict.reset();
        stopLink();
    }
}

// The computer says that it accepted and then who is signed on; another may come between, or
// the record of the user being replaced before. What waited for the sign-on (a deferred F4)
// hears of it once, when the level is there.
TEST_F(signOnConflict, AnAcceptedSignOnIsToldOnceItsRecordHoldsTheLevelWhateverTheOrder)
{
    constexpr int32_t version = 511;
    const bytes accepted{linkCode::signOnAccepted};
    const bytes heartbeat = cat({{linkCode::programEnded}, int32(gremoteStation::heartbeatNumber)});
    const struct {
        const char* name;
        std::vector<bytes> sent;
    } rows[] = {
        {"accepted, then the record", {accepted, yourSignOn("marie", userLevelSupervisor, version)}},
        {"the record, then accepted", {yourSignOn("marie", userLevelSupervisor, version), accepted}},
        {"accepted, other news, then the record", {accepted, heartbeat, yourSignOn("marie", userLevelSupervisor, version)}},
        {"the replaced user's record first",
         {yourSignOn("paul", userLevelOperator, version), accepted, yourSignOn("marie", userLevelSupervisor, version)}},
    };
    scriptedServer server(testLinkAddress(136));
    ASSERT_TRUE(server.bound);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        answersWithLevel mainWindow(station, mainWindowHandle);
        start(testLinkAddress(136));
        auto peer = linkUp(server, version);
        ASSERT_TRUE(peer);
        ASSERT_EQ(gremoteStation::signOnSent::written, station.signOn().sendSignOnRequest(gstr("Marie"), gstr("secret")));
        ASSERT_EQ(cat({{linkCode::signOnChallenge}, wire("Marie")}), peer->read(1 + wire("Marie").size()));
        for (const bytes& message : row.sent)
            peer->send(message);
        ASSERT_TRUE(waitUntil([&] { return !mainWindow.seen().empty(); }));
        // The record is the last news of some rows: what follows it would have come by now.
        ASSERT_TRUE(waitUntil([&] { return station.signOn().levels().userLevel.load() == userLevelSupervisor; }));
        // Read after everything before it.
        const std::string marker = std::string("fin de ") + row.name;
        peer->send(journalEntry(marker.c_str(), version));
        ASSERT_TRUE(journal.waitForLine("Usine : " + marker)) << testing::PrintToString(journal.lines());
        EXPECT_EQ((std::vector<std::pair<uint64_t, int32_t>>{{1, userLevelSupervisor}}), mainWindow.seen());
        stopLink();
    }
}

// Where the user signed on there outranks every sign-on from here, the follower's journal says
// so when the computer refuses one, and the F4 box no longer offers a sign-on that cannot pass;
// a user of this console forced out there is journaled here too.
TEST_F(signOnConflict, RefusalsForTheLevelAndForcedExitsAreJournaledHere)
{
    constexpr int32_t version = 511;
    scriptedServer server(testLinkAddress(137));
    ASSERT_TRUE(server.bound);
    start(testLinkAddress(137));
    auto peer = linkUp(server, version);
    ASSERT_TRUE(peer);
    gstr holder, refused;
    const std::string admin = "Administrateur du syst\xe8me";
    peer->send(cat({{linkCode::otherSignedOn}, wire(admin)}));
    ASSERT_TRUE(waitUntil([&] { return station.signOn().signOnHeldAgainstHere(holder, refused); }))
        << "nobody outranks the computer's own administrator";
    EXPECT_EQ(admin, std::string(holder.c_str()));
    EXPECT_TRUE(refused.isNull());

    peer->send(cat({{linkCode::otherSignedOn}, wire("luc")}));
    ASSERT_TRUE(waitUntil([&] { return !station.signOn().signOnHeldAgainstHere(holder, refused); })) << "luc may be outranked";
    ASSERT_EQ(gremoteStation::signOnSent::written, station.signOn().sendSignOnRequest(gstr("marie"), gstr("secret")));
    peer->send({linkCode::signOnOutranked});
    EXPECT_TRUE(journal.waitForLine(
        "Usine : Entr\u00e9e de \u00ab\u00a0marie\u00a0\u00bb refus\u00e9e\u00a0: \u00ab\u00a0luc\u00a0\u00bb y "
        "est entr\u00e9 avec une autorisation \u00e9gale ou sup\u00e9rieure"));
    ASSERT_TRUE(station.signOn().signOnHeldAgainstHere(holder, refused)) << "while luc stays";
    EXPECT_EQ("luc", std::string(holder.c_str()));
    EXPECT_EQ("marie", std::string(refused.c_str()));
    peer->send({linkCode::nobodySignedOn});
    EXPECT_TRUE(waitUntil([&] { return !station.signOn().signOnHeldAgainstHere(holder, refused); })) << "luc left";

    // Refused for a wrong password, or because the station takes no sign-on from away.
    for (const auto& [code, why] :
         {std::pair<uint8_t, std::string>{linkCode::signOnRefused, "le nom d'usager ou le mot de passe n'y est pas valide"},
          {linkCode::signOnNotAllowed, "la station n'accepte pas d'entr\u00e9es \u00e0 distance"}}) {
        ASSERT_EQ(gremoteStation::signOnSent::written, station.signOn().sendSignOnRequest(gstr("paul"), gstr("faux")));
        peer->send({code});
        EXPECT_TRUE(journal.waitForLine("Usine : Entr\u00e9e de \u00ab\u00a0paul\u00a0\u00bb refus\u00e9e\u00a0: " + why));
    }

    for (const auto& [code, words] :
         {std::pair<uint8_t, std::string>{linkCode::signOnTakenOver, "y est entr\u00e9 \u00e0 partir d'un autre ordinateur"},
          {linkCode::localSignOnTookOver, "y est entr\u00e9 sur l'ordinateur m\u00eame de Usine"}}) {
        peer->send(yourSignOn("marie", userLevelOperator, version));
        ASSERT_TRUE(waitUntil([&] { return station.signOn().levels().userLevel.load() == userLevelOperator; }));
        peer->send({code});
        EXPECT_TRUE(journal.waitForLine(
            "Usine : \u00ab\u00a0marie\u00a0\u00bb a \u00e9t\u00e9 forc\u00e9 de sortir\u00a0: " +
            std::string(code == linkCode::signOnTakenOver ? "quelqu'un avec une autorisation sup\u00e9rieure " : "quelqu'un ") +
            words));
        peer->send({linkCode::nobodySignedOn});
        ASSERT_TRUE(waitUntil([&] { return station.signOn().levels().userLevel.load() == 0; }));
    }
}

TEST_F(signOnConflict, ALinkThatWentWhileTheConflictWaitedIsNotAskedAbout)
{
    scriptedServer server(testLinkAddress(133));
    ASSERT_TRUE(server.bound);
    start(testLinkAddress(133));
    auto peer = linkUp(server, 511);
    ASSERT_TRUE(peer);
    peer->send(conflictFrom(511));
    std::unique_ptr<gsignOnConflict> conflict = conflictPosted();
    ASSERT_TRUE(conflict);
    peer->close();
    ASSERT_TRUE(linkLost());

    operatorAnswers user; // any question fails the test
    conflict->ask();
    EXPECT_TRUE(user.questions().empty()) << "the link dropped";

    clock.advance(gremoteStation::linkPassPause);
    peer = linkUp(server, 511);
    ASSERT_TRUE(peer);
    conflict->ask();
    EXPECT_TRUE(user.questions().empty()) << "the link is up again, but another one";
    EXPECT_TRUE(signOnAnswers().empty());
    EXPECT_TRUE(peer->read(1, 100).empty());
}

TEST_F(signOnConflict, ALinkThatGoesWhileTheQuestionShowsGetsNothingNorDoesTheNextOne)
{
    scriptedServer server(testLinkAddress(134));
    ASSERT_TRUE(server.bound);
    start(testLinkAddress(134));
    auto peer = linkUp(server, 511);
    ASSERT_TRUE(peer);
    peer->send(conflictFrom(511));
    std::unique_ptr<gsignOnConflict> conflict = conflictPosted();
    ASSERT_TRUE(conflict);

    operatorAnswers user;
    user.answer(messageAnswer::ok);
    std::unique_ptr<scriptedPeer> next;
    user.during = [&] {
        peer->close();
        ASSERT_TRUE(linkLost());
        clock.advance(gremoteStation::linkPassPause);
        next = linkUp(server, 511);
    };
    conflict->ask();
    ASSERT_EQ(1u, user.questions().size());
    ASSERT_TRUE(next);
    ASSERT_TRUE(linkAnswerWriters().waitForZero(gtimeout(10000)));
    EXPECT_TRUE(next->read(1, 200).empty()) << "the new link never asked";
}

// The writer on its own: answers to one station leave in the order given, each whole, and only
// on the link they were given for.
TEST(linkAnswers, LeaveInOrderOnTheirOwnLinkOnly)
{
    class oneByte : public glinkAnswer {
    public:
        explicit oneByte(uint8_t b) : b(b) {}
        void writeTo(gbyteStream& link) override
        {
            link.writeByte(b);
            link.writeByte(static_cast<uint8_t>(b + 1));
        }
        uint8_t b;
    };
    gremoteStation station;
    station.computers().setComputerCount(1);
    gmemoryStream link;
    stationLinkDoor door(station, link);
    const gremoteStationRef asked(&station);
    gremoteStationRef before(&station);
    before.linkGeneration -= 1;
    {
        gmutexLock busy(stationLockOf(station));
        handLinkAnswer(asked, std::make_unique<oneByte>(10));
        handLinkAnswer(before, std::make_unique<oneByte>(20));
        handLinkAnswer(asked, std::make_unique<oneByte>(30));
        handLinkAnswer(gremoteStationRef(localStation), std::make_unique<oneByte>(40));
        handLinkAnswer(asked, std::make_unique<oneByte>(50));
        EXPECT_EQ(0u, link.size()) << "written by the link side, under the lock";
    }
    ASSERT_TRUE(linkAnswerWriters().waitForZero(gtimeout(10000)));
    EXPECT_EQ((bytes{10, 11, 30, 31, 50, 51}), bytes(link.bytes(), link.bytes() + link.size()))
        << "in order, the answer of an earlier link and this computer's dropped";

    door.close();
    handLinkAnswer(asked, std::make_unique<oneByte>(60));
    ASSERT_TRUE(linkAnswerWriters().waitForZero(gtimeout(10000)));
    EXPECT_EQ(6u, link.size()) << "the link is down";
    linkAnswerWriters().settle();
}
