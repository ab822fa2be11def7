/*
 * Drives a link session over loopback and checks the bytes it answers and the effects it leaves on
 * sign-on, programs, alarms and the journal. In the first fixture the test plays the peer by hand:
 * startSession puts the session in its logged-on state without a handshake and serves it on a
 * thread, the test writes requests to the socket, and endSession or endedWith joins that thread.
 * The second fixture replaces the hand-written peer with a remote station in the same process, so
 * that requests and changes cross a link between two real ends. Both ends share the process's
 * station, users and security levels, so teardown stops the threads before it clears those tables.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/gregistryKey.h"
#include "base/gsocketStream.h"
#include "definition/gsignOnState.h"
#include "network/glinkRequest.h"
#include "network/glinkSession.h"
#include "network/gmainWindowMessages.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteStation.h"
#include "network/gsignOn.h"
#include "network/gstationImage.h"
#include "network/guser.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gindObject.h"
#include "screens/gscreen.h"
#include "screens/gscreenControls.h"
#include "screens/gscreenTable.h"
#include "screens/gscreenWindows.h"
#include "script/sclThreadTask.h"
#include "station/gstationSequence.h"
#include "support/drainRequests.h"
#include "support/loopbackLink.h"
#include "support/openStationText.h"
#include "support/peerBytes.h"
#include "support/recordingLinkSession.h"
#include "support/recordingPoster.h"
#include "support/scriptedLinkServer.h"
#include "support/stationLinkDoor.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

using bytes = std::vector<uint8_t>;

// POMPE is the one register shown by an indicator, and INTERNE is marked LOCAL so that a watch
// list can ask for it in vain. MARCHE and LIBRE differ by SHOW_ALWAYS, and their controls stand at
// y 10 and y 30, the order that entryOf relies on.
const char station[] = R"(BISTATE_REG POMPE
    LEVEL ALARM
END
BISTATE_REG VANNE
END
ANALOG_REG NIVEAU
    ELEMENTS 2
END
BISTATE_REG INTERNE
    LOCAL YES
END
PROGRAM MARCHE
    CODE "10 A = 1"
END
PROGRAM LIBRE
    SHOW_ALWAYS YES
    CODE "10 A = 1"
END
SCREEN VUE
    BOUNDS 0,0,199,99
    BISTATE_IND RECTANGLE
        BOUNDS 10,10,19,19
        REGISTER POMPE
        OFF_STATE
            LINE_STYLE SOLID, 1, 00-00-00
            FILL_STYLE COLOR, 00-C0-00
        END
        ON_STATE
            LINE_STYLE SOLID, 1, 00-00-00
            FILL_STYLE COLOR, FF-00-00
        END
    END
    CONTROL PROGRAM
        BOUNDS 50,10,90,20
        CAPTION Marche
        PROGRAM MARCHE
    END
    CONTROL PROGRAM
        BOUNDS 50,30,90,40
        CAPTION Libre
        PROGRAM LIBRE
    END
END
)";

// The link's request and answer codes as the peer writes and reads them.
enum : uint8_t {
    keepAlive = 5,
    signOnRequest = 19,
    signOffRequest = 21,
    runProgram = 22,
    acknowledgeScreen = 23,
    programEnded = 31,
    programRefused = 33,
    challenge = 55,
    parentValue = 83,
};

// A station of two screen programs, two linked bistates, an analog and a local register,
// and a session on loopback whose request loop runs on a thread of its own; the test is the
// peer.
class linkServerRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        registryClose();
        ASSERT_TRUE(openStationText(journal, station));
        // Delays in the server now pass only when a test advances this clock, so a refused sign-on
        // costs no real waiting; see answerAdvancingClock.
        previousClock = gclock::install(&clock);
        loadUsers(gmachineBinding());
        addUser("Chef", userLevelSupervisor);
        addUser("Opérateur", userLevelOperator);
        AllowSignOn = 1;
        // Both actions ask for a supervisor, so that Opérateur falls below the level and Chef
        // meets it. TearDown puts the default levels back because these are shared by the whole
        // process.
        localSecurityLevels().levels[actionAcknowledge] = userLevelSupervisor;
        localSecurityLevels().levels[actionControl] = userLevelSupervisor;
    }
    void TearDown() override
    {
        // The session goes first: its thread may still use the clock, the station and the users
        // that the next steps take away.
        endSession();
        resetSignOn();
        localSecurityLevels().levels[actionAcknowledge] = gsignOnState::defaultLevels[actionAcknowledge];
        localSecurityLevels().levels[actionControl] = gsignOnState::defaultLevels[actionControl];
        gclock::install(previousClock);
        closeStation();
        userTable().clearAll();
        registryClose();
    }

    void addUser(const char* name, int32_t level)
    {
        // The table receives the raw pointer and nothing here deletes it. Each user gets the
        // password "secret", which signOnAs counts on.
        guser* u = new guser(false);
        u->name = gstr(name);
        u->level = level;
        u->setPassword(gstr("secret"));
        userTable().enter(u);
    }

    // The session over a fresh loopback connection, served in the mode from the given version.
    void startSession(int32_t peerVersion, glinkSession::requestMode mode = glinkSession::requestMode::viewer)
    {
        // The peer keeps one end of the connection and the session takes the other.
        auto accepted = connectOnLoopback(listener, peer.socket, ntohl(testLinkAddress(61)), ntohl(testLinkAddress(62)));
        ASSERT_TRUE(accepted);
        // Bounds a read for an answer that does not come, so that a failing test ends instead of
        // hanging.
        peer.socket.setReceiveTimeout(10000);
        peer.version = peerVersion;
        session = std::make_unique<glinkSession>(std::move(accepted));
        ASSERT_TRUE(session->startOutbox());
        // No handshake runs here to exchange versions, so both ends are given the same one by
        // hand; it decides the form of several messages.
        session->stream().version = peerVersion;
        session->state = gregisterLinkSession::loggedOn;
        // Told of every sign-on, as a listed viewer is.
        linkSessions().listForSignOn(*session);
        // The thread outlives this call, so the mode is captured by value. Whatever the loop
        // reads, such as the watching flag and the session's state, must be set before this point.
        loop = std::thread([this, mode] {
            try {
                if (watching)
                    session->serveValueWatch();
                else
                    session->serveRequests(mode);
            } catch (fsocketError e) {
                ended = e;
            }
            // Stored after the error, so that whoever sees done set finds the result already
            // written.
            done = true;
        });
    }
    void endSession()
    {
        if (!session)
            return;
        // Ends the read in which the loop may be blocked; without it the join could wait for ever.
        // The session is destroyed only after the join, since the loop runs inside it.
        peer.socket.shutdown();
        if (loop.joinable())
            loop.join();
        session.reset();
        peer.socket.close();
        listener.close();
    }
    // How the loop ended, once it has (within the bound).
    std::optional<fsocketError> endedWith()
    {
        // On a timeout the thread is left unjoined for endSession. A loop that returned without an
        // error also gives an empty result, so a comparison with an expected error fails in both
        // cases.
        if (!waitUntil([&] { return done.load(); }))
            return std::nullopt;
        // Call this once for each started session: a second join on the same thread would throw.
        // The session object stays, so a test can still inspect it afterwards.
        loop.join();
        return ended;
    }

    void send(const bytes& b)
    {
        peer.writeBytes(b.data(), static_cast<int32_t>(b.size()));
        peer.flush();
    }
    bytes read(size_t n)
    {
        // Takes exactly n bytes. An answer longer than expected is not noticed here but leaves its
        // rest in the stream, where it upsets the next read.
        bytes b(n);
        peer.readRaw(b.data(), static_cast<int32_t>(n));
        return b;
    }
    // The challenge for the name, answered: the salt and the word.
    std::pair<uint32_t, uint32_t> askChallenge(const char* name)
    {
        peer.writeByte(challenge);
        gstr(name).writeTo(peer);
        peer.flush();
        EXPECT_EQ(challenge, peer.readByte());
        uint32_t salt = peer.readUInt32();
        return {salt, peer.readUInt32()};
    }
    // Code 55 then code 19 with the digest of the password: the first byte of the answer.
    uint8_t signOn(const char* name, const char* password)
    {
        // A fresh challenge precedes each attempt. The name travels with the challenge alone, and
        // code 19 then carries only the 20 digest bytes, which the server must match to the name
        // it was last asked about.
        auto [salt, word] = askChallenge(name);
        uint8_t digest[20];
        digestWithWords(salt, word, password, static_cast<int32_t>(std::strlen(password)), digest);
        peer.writeByte(signOnRequest);
        peer.writeBytes(digest, sizeof digest);
        peer.flush();
        return answerAdvancingClock();
    }
    // The next byte; the clock moves while the server waits out a refusal's delay.
    uint8_t answerAdvancingClock()
    {
        // At most 1000 rounds of 5 ms, about 5 s of real time, while the manual clock moves by
        // 1000 each round. If nothing has come by then, the read below still has its own bound.
        for (int i = 0; i < 1000 && !peer.inputWaiting(); ++i) {
            clock.advance(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return peer.readByte();
    }
    // A sign-on that must be accepted, and the record that tells the peer it holds it.
    void signOnAs(const char* name)
    {
        // An accepted sign-on is followed by a code and a full record. Both are consumed here, or
        // the next answer read by the test would begin in the middle of them.
        ASSERT_EQ(linkCode::signOnAccepted, signOn(name, "secret"));
        ASSERT_EQ(linkCode::yourSignOn, peer.readByte());
        gsignOnState record;
        record.readFrom(peer);
        EXPECT_STREQ(name, record.userName.c_str());
    }
    int32_t entryOf(int index)
    {
        // Index 0 gives MARCHE and 1 gives LIBRE. The cast to a reference throws if the control at
        // that place is not a program control.
        gscreen* s = screenTable.findElement(gstr("VUE"));
        // The controls stand sorted by place: MARCHE above LIBRE.
        return dynamic_cast<gscreenControlProgram&>(*s->controls.at(index)).entry.number;
    }
    void runRequest(int32_t number, int32_t entry)
    {
        // The server repeats the request number in its answer, high byte first: number 7 refused
        // comes back as 33, 0, 0, 0, 7. Distinct numbers therefore tie each answer to its request.
        peer.writeByte(runProgram);
        peer.writeInt32(number);
        peer.writeInt32(entry);
        peer.flush();
    }
    gregister& reg(const char* name) { return *gregisterTable.findElement(gstr(name)); }

    isolatedEnvironment env;
    testJournal journal;
    gmanualClock clock;
    gclock* previousClock = nullptr;
    fsocket listener;
    fsocketStream peer;
    std::unique_ptr<glinkSession> session;
    // Must be joined before the fixture is destroyed, since destroying a joinable thread
    // terminates the process.
    std::thread loop;
    std::atomic<bool> done{false};
    std::optional<fsocketError> ended;
    // Chooses the value watch instead of the request loop; set it before startSession, whose
    // thread reads it once.
    bool watching = false;
};

}

TEST_F(linkServerRequests, TheChallengeAnswersSaltAndWordAndTheRightPasswordSignsOn)
{
    startSession(gbyteStream::ownVersion);
    auto [salt, word] = askChallenge("Chef");
    EXPECT_EQ(userSalt(), salt);
    EXPECT_EQ(userTable().find(gstr("Chef"))->digestWord, word);
    auto [salt2, unknownWord] = askChallenge("Personne");
    EXPECT_EQ(salt, salt2) << "an unknown name gets an answer of the same form";
    // Asking twice for the same unknown name gives the same word, as it does for a known user.
    EXPECT_EQ(unknownWord, askChallenge("Personne").second);

    // A refusal is a single byte with no record after it, and the session goes on, so the right
    // password can follow on the same link.
    EXPECT_EQ(linkCode::signOnRefused, signOn("Chef", "faux"));
    signOnAs("Chef");
    EXPECT_TRUE(isSignedOn());

    // A sign-off is not answered, so its effect has to be awaited rather than read.
    send({signOffRequest, keepAlive});
    ASSERT_TRUE(waitUntil([] { return !isSignedOn(); }));
}

TEST_F(linkServerRequests, TheFifthRefusedSignOnEndsTheSession)
{
    startSession(gbyteStream::ownVersion);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(linkCode::signOnRefused, signOn("Chef", "faux")) << i;
    // The fifth attempt still gets its refusal byte before the session ends, which is why the
    // answer is read first and the end checked after.
    EXPECT_EQ(linkCode::signOnRefused, signOn("Chef", "faux"));
    EXPECT_EQ(fsocketError::linkEnded, endedWith());
    EXPECT_EQ(5, session->refusedSignOnCount());
}

TEST_F(linkServerRequests, AClearTextPasswordIsRefusedUnlessAllowed)
{
    // At version 510 code 19 carries the name and the password as two strings, where signOn sends
    // a digest.
    startSession(510);
    auto clearText = [&](const char* password) {
        peer.writeByte(signOnRequest);
        gstr("Chef").writeTo(peer);
        gstr(password).writeTo(peer);
        peer.flush();
        return answerAdvancingClock();
    };
    EXPECT_EQ(linkCode::signOnRefused, clearText("secret"));
    EXPECT_FALSE(isSignedOn());
    // A forced sign-on carries the digest as a string; a null one is a digest of zeros.
    peer.writeByte(20);
    gstr("Chef").writeTo(peer);
    gstr().writeTo(peer);
    peer.flush();
    EXPECT_EQ(linkCode::signOnRefused, answerAdvancingClock());
    // Written while the session runs: the same correct password is refused before this line and
    // accepted after it, so the setting takes effect without a new connection. The test makes
    // three refused attempts in all, short of the five that end a session.
    gregistryKey(gstr("Security")).writeInt(gstr("AllowClearTextSignOn"), 1);
    EXPECT_EQ(linkCode::signOnRefused, clearText("faux"));
    EXPECT_EQ(linkCode::signOnAccepted, clearText("secret"));
    EXPECT_TRUE(isSignedOn());
}

// The same two programs are asked for at three stages: no sign-on, a sign-on below the control
// level, and one at that level. Each later sign-on replaces the one before on the same link, with
// no sign-off between.
TEST_F(linkServerRequests, AScreenProgramRunsOnlyForASignedOnPeerAndMarkZeroAtTheControlLevel)
{
    startSession(gbyteStream::ownVersion);
    const int32_t marche = entryOf(0);
    const int32_t libre = entryOf(1);

    // Nobody signed on through this session: both refused.
    runRequest(7, libre);
    EXPECT_EQ((bytes{programRefused, 0, 0, 0, 7}), read(5));
    runRequest(8, marche);
    EXPECT_EQ((bytes{programRefused, 0, 0, 0, 8}), read(5));

    // Signed on below the CONTROL level: SHOW_ALWAYS lifts only the level.
    signOnAs("Opérateur");
    runRequest(9, marche);
    EXPECT_EQ((bytes{programRefused, 0, 0, 0, 9}), read(5));
    runRequest(10, libre);
    EXPECT_EQ((bytes{programEnded, 0, 0, 0, 10}), read(5)) << "the program ran and ended";

    // At the CONTROL level both run.
    signOnAs("Chef");
    runRequest(11, marche);
    EXPECT_EQ((bytes{programEnded, 0, 0, 0, 11}), read(5));

    // A peer of 513 names the entry by a four-byte string, low byte first.
    session->stream().version = 513;
    peer.writeByte(runProgram);
    peer.writeInt32(12);
    // An entry of 0x0102 would be sent as 02 01 00 00. The upper two bytes are fixed at zero, so
    // this holds only for entries below 65536. The length is passed to gstr explicitly because the
    // bytes may contain zeros.
    const char number[4] = {static_cast<char>(marche & 0xff), static_cast<char>(marche >> 8 & 0xff), 0, 0};
    gstr(number, 4).writeTo(peer);
    peer.flush();
    EXPECT_EQ((bytes{programEnded, 0, 0, 0, 12}), read(5));
}

// A ControlLevel of 5 in the settings closes screen programs to everyone: an administrator
// signed on from a viewer is refused, and the viewer is told the level that closes them.
TEST_F(linkServerRequests, AControlLevelAboveTheAdministratorsClosesScreenProgramsToEveryone)
{
    addUser("Admin", userLevelAdministrator);
    gregistryKey(gstr("Security")).writeInt(gstr("ControlLevel"), 5);
    // The registry value has no effect on the levels in memory until it is read into them; this
    // replaces the supervisor level that SetUp gave to the control action.
    readSecurityLevels(localSecurityLevels());
    startSession(gbyteStream::ownVersion);
    // signOnAs is not used because the record that follows is itself under test.
    ASSERT_EQ(linkCode::signOnAccepted, signOn("Admin", "secret"));
    ASSERT_EQ(linkCode::yourSignOn, peer.readByte());
    gsignOnState viewer(0);
    viewer.readFrom(peer);
    EXPECT_EQ(5, viewer.levels[actionControl].load());
    EXPECT_FALSE(viewer.allows(actionControl));

    runRequest(1, entryOf(0));
    EXPECT_EQ((bytes{programRefused, 0, 0, 0, 1}), read(5));
    runRequest(2, entryOf(1));
    EXPECT_EQ((bytes{programEnded, 0, 0, 0, 2}), read(5)) << "SHOW_ALWAYS still opens its program to all";
}

TEST_F(linkServerRequests, AHandshakeSignOnLetsOnlySHOW_ALWAYSProgramsRun)
{
    startSession(gbyteStream::ownVersion);
    // Signs the session on under a null name, directly and before the peer has sent a request.
    // LIBRE, refused to a peer with no sign-on at all, now runs, while MARCHE still fails on the
    // level.
    session->signedOnAs(gstr());
    runRequest(1, entryOf(0));
    EXPECT_EQ((bytes{programRefused, 0, 0, 0, 1}), read(5));
    runRequest(2, entryOf(1));
    EXPECT_EQ((bytes{programEnded, 0, 0, 0, 2}), read(5));
}

TEST_F(linkServerRequests, AcknowledgeActsOnlyAtTheAcknowledgeLevelAndAnswersNothing)
{
    startSession(gbyteStream::ownVersion);
    gregister& pompe = reg("POMPE");
    onRequestQueue([&] { pompe.getBistateSupplement()->setState(1, 0, 1); });
    // Requests are served in order, so the challenge's answer also proves that the acknowledge
    // before it has been read.
    auto acknowledge = [&] {
        peer.writeByte(acknowledgeScreen);
        gstr("VUE").writeTo(peer);
        peer.flush();
        // The next answer is the challenge's: the acknowledge answered nothing.
        askChallenge("Chef");
    };
    // Tried first with nobody signed on, then as an operator; neither may touch the alarm.
    acknowledge();
    signOnAs("Opérateur");
    acknowledge();
    // Lets work already queued finish before the count is compared with 0; otherwise an
    // acknowledge still on its way would go unnoticed.
    drainRequests();
    EXPECT_EQ(0, pompe.acknowledged) << "below the acknowledge level";

    signOnAs("Chef");
    acknowledge();
    EXPECT_TRUE(waitUntil([&] { return pompe.acknowledged.load() == 1; }));
    // The journal, here and on the consoles that follow this one, says who acknowledged and
    // from which computer.
    drainRequests();
    const std::string line = journal.lines().back();
    EXPECT_NE(std::string::npos, line.find(" - Alarme POMPE acquittée par Chef (à partir de l'ordinateur ")) << line;
    // The entry for the consoles must begin with this text, in code page 1252, while the local
    // line is searched as UTF-8 and has other text before it.
    EXPECT_EQ(0u, journal.links.entries().back().message.find(utf8ToCp1252("Alarme POMPE acquittée par Chef (")));
}

// Each row opens a new session, sends one message and expects the same outcome: the loop ends with
// badData, and the sign-on made through it is gone. The messages are raw bytes because the peer's
// own writers would not produce the malformed ones.
TEST_F(linkServerRequests, MalformedOrMisplacedRequestsEndTheSessionAndItsSignOn)
{
    struct row {
        const char* name;
        glinkSession::requestMode mode;
        int32_t version;
        bytes message;
    } rows[] = {
        {"unknown code", glinkSession::requestMode::viewer, 601, {77}},
        {"code above 84", glinkSession::requestMode::viewer, 601, {200}},
        {"answer to no request", glinkSession::requestMode::viewer, 601, {14, 0, 0, 0, 9, 0}},
        {"parent value on a viewer", glinkSession::requestMode::viewer, 601, {parentValue, 0, 0, 0, 1, 0}},
        {"sign-off on a remote command", glinkSession::requestMode::remoteCommand, 601, {signOffRequest}},
        {"challenge on a remote command", glinkSession::requestMode::remoteCommand, 601, {challenge, 0, 0, 0, 0}},
        {"program entry of three bytes",
         glinkSession::requestMode::viewer,
         513,
         {runProgram, 0, 0, 0, 1, 0x55, 0x56, 0, 3, 1, 2, 3}},
        {"unknown program entry", glinkSession::requestMode::viewer, 601, {runProgram, 0, 0, 0, 1, 0, 0, 0x10, 0}},
        {"unknown screen", glinkSession::requestMode::viewer, 601, {acknowledgeScreen, 0x55, 0x56, 0, 3, 'X', 'Y', 'Z'}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The fixture is reused for each row. Left as they were, these two would make endedWith
        // report the previous row's result at once.
        done = false;
        ended.reset();
        startSession(r.version, r.mode);
        // A remote command session rejects the challenge, as one of the rows shows, so only
        // viewers can sign on first.
        if (r.mode == glinkSession::requestMode::viewer) {
            signOnAs("Chef");
        }
        send(r.message);
        EXPECT_EQ(fsocketError::badData, endedWith());
        EXPECT_FALSE(isSignedOn());
        // Closes the peer's socket and the listener as well, which the next row opens again.
        endSession();
    }
}

TEST_F(linkServerRequests, APeersAnswerCompletesTheTaskRequestOfItsNumber)
{
    startSession(gbyteStream::ownVersion, glinkSession::requestMode::remoteCommand);
    glinkSetParentVariableRequest asked(gstr("N"));
    asked.completion.reset();
    {
        // The session's thread looks through the same list when an answer arrives, hence the lock
        // while the request is added.
        gmutexLock hold(session->pendingRequests().mutex);
        asked.pending.queue(session->pendingRequests());
    }
    // A keep-alive ahead of the answer must be passed over without disturbing it.
    peer.writeByte(keepAlive);
    peer.writeByte(84);
    // The answer names its request by this id, and the byte after it becomes wasSet.
    peer.writeInt32(asked.id);
    peer.writeByte(1);
    peer.flush();
    ASSERT_TRUE(asked.completion.wait(gtimeout(10000)));
    EXPECT_TRUE(asked.wasSet);
    // A number that no request waits for (numbers are never 0).
    send({84, 0, 0, 0, 0, 1});
    EXPECT_EQ(fsocketError::badData, endedWith());
}

TEST_F(linkServerRequests, AWatcherGetsTheCurrentStatesNewestFirstThenTheChanges)
{
    watching = true;
    // Set before the watch begins, so POMPE has a value to report. VANNE has been given none and
    // is first reported as an error.
    onRequestQueue([&] { reg("POMPE").getBistateSupplement()->setState(1, 0, 1); });
    startSession(gbyteStream::ownVersion);
    // Builds the whole list in memory and sends it at once: items of a kind byte and a name, with
    // a check number after the analog's name, closed by a 4.
    send(bytesOf([](gbyteStream& list) {
        auto item = [&](uint8_t kind, const char* name) {
            list.writeByte(kind);
            gstr(name).writeTo(list);
        };
        item(0, "POMPE");
        item(0, "INCONNU");
        item(7, "VANNE");   // never matches, whatever its name
        item(1, "VANNE");   // not its kind
        item(0, "INTERNE"); // never leaves this computer
        item(2, "NIVEAU");
        list.writeInt32(3); // not its check number
        item(0, "VANNE");
        item(0, "POMPE"); // once is enough
        list.writeByte(4);
    }));

    // A value message has one more byte than an error message, the on state, so it is read only
    // for that code.
    auto expectState = [&](const char* name, int32_t code, int32_t on = 0) {
        EXPECT_EQ(code, peer.readByte());
        gstr got;
        got.readFrom(peer, gbadData::throws);
        EXPECT_STREQ(name, got.c_str());
        if (code == linkCode::registerValue) {
            EXPECT_EQ(on, peer.readByte());
        }
    };
    // Of the eight items only POMPE and then VANNE are kept, and the states go out in reverse,
    // VANNE first. The repeated POMPE at the end of the list neither adds a watch nor moves it to
    // the front.
    expectState("VANNE", linkCode::registerError);
    expectState("POMPE", linkCode::registerValue, 1);
    EXPECT_EQ(2u, session->watchCount());

    onRequestQueue([&] { reg("VANNE").getBistateSupplement()->setState(1, 0, 1); });
    expectState("VANNE", linkCode::registerValue, 1);
    send({keepAlive, keepAlive, 6});
    EXPECT_EQ(fsocketError::badData, endedWith()) << "only keep-alive bytes follow the list";
}

TEST_F(linkServerRequests, AListOfUnknownNamesIsAnsweredByTheFlushAlone)
{
    watching = true;
    startSession(gbyteStream::ownVersion);
    send(bytesOf([](gbyteStream& list) {
        list.writeByte(0);
        gstr("INCONNU").writeTo(list);
        list.writeByte(4);
    }));
    // Reaching this state means that the list has been dealt with. Checking for silence any
    // earlier would pass merely because the server had not got that far.
    ASSERT_TRUE(waitUntil([&] { return session->state.load() == gregisterLinkSession::following; }));
    EXPECT_FALSE(peer.inputWaiting());
    send({keepAlive});
    EXPECT_TRUE(session->watchCount() == 0);
}

namespace {

// This test process as console A: a remote station loaded from B's image follows B's station
// through a session of B's served on loopback, its receive loop on a thread of its own, its
// screen VUE shown in a recorded window.
class consoleAFollowsB : public linkServerRequests {
protected:
    // The two values only have to differ, so that redraws of VUE can be told from messages to the
    // main window.
    static constexpr gwindowHandle mainView = 501;
    static constexpr gwindowHandle vueView = 502;

    void SetUp() override
    {
        linkServerRequests::SetUp();
        // A failed assertion in the base SetUp returns from that function alone, so this one has
        // to stop by itself.
        if (HasFatalFailure())
            return;
        // B's station is written to memory and read back into a, which gives A its own copies of
        // the registers and screens, separate from the tables that reg reaches.
        peerBytes in([](gbyteStream& image) { transmitStationData(image, false); });
        a.name = gstr("B");
        a.receiveStationData(in, false, in.readByte());
        door = std::make_unique<stationLinkDoor>(a, ntohl(testLinkAddress(63)), ntohl(testLinkAddress(64)));
        // The door holds the link's two ends: a uses one, and the other is served below as B's
        // session.
        auto accepted = door->takePeer();
        ASSERT_TRUE(accepted);
        a.allowUserInterface(true);
        poster.addWindow(mainView);
        registerMainWindow(mainView);
        vue = a.findScreen(gstr("VUE"));
        ASSERT_NE(nullptr, vue);
        vue->window.handle = vueView;
        poster.addWindow(vueView);

        session = std::make_unique<glinkSession>(std::move(accepted));
        ASSERT_TRUE(session->startOutbox());
        session->state = gregisterLinkSession::loggedOn;
        linkSessions().listForSignOn(*session);
        // The list holds plain pointers and owns nothing. Installing it makes this session one
        // that B's register changes are posted to.
        viewers.sessions.push_back(session.get());
        previousViewers = gregisterLinkSessions::install(&viewers);
        loop = std::thread([this] {
            try {
                session->serveRequests(glinkSession::requestMode::viewer);
            } catch (fsocketError e) {
                ended = e;
            }
            done = true;
        });
        reader = std::thread([this] {
            try {
                // Returns or throws once the link is shut; the error is swallowed because that is
                // how this thread normally ends.
                a.link().receiveMessages(gremoteLink::receiveMode::station);
            } catch (fsocketError) {
            }
        });
    }
    void TearDown() override
    {
        // The list goes out of use before the session it points to is destroyed. Shutting the link
        // then releases both threads, and only after they are joined are the session, the door and
        // the linked objects dropped. The base TearDown finds no session left to end.
        gregisterLinkSessions::install(previousViewers);
        a.shutLink();
        if (reader.joinable())
            reader.join();
        if (loop.joinable())
            loop.join();
        session.reset();
        door.reset();
        a.dropLinkedObjects();
        registerMainWindow(noWindow);
        linkServerRequests::TearDown();
    }

    // A signs on at B as the operator would: the answer B gave (1 accepted, 0 refused).
    int64_t signOnAtB(const char* name, const char* password)
    {
        {
            // The lock covers the sending only and is released before the wait, during which the
            // reader thread handles the answer.
            gmutexLock hold(stationLockOf(a));
            a.signOn().sendSignOnRequest(gstr(name), gstr(password));
            a.link().stream()->flush();
        }
        // Means no answer yet. On a timeout it is returned as it is, and matches neither an
        // acceptance nor a refusal.
        int64_t answer = -1;
        waitUntil([&] {
            for (auto& p : poster.take())
                if (p.message.message == msgSignOnAnswer)
                    answer = static_cast<int64_t>(p.message.wParam);
            return answer != -1;
        });
        return answer;
    }
    // The areas of every redraw posted to A's view of VUE so far.
    std::vector<grectangle> redrawnAreas()
    {
        std::vector<grectangle> areas;
        // The payload may be cast to a list of areas only for this message, so the kind is checked
        // before the cast.
        for (auto& p : poster.take())
            if (p.window == vueView && p.message.message == msgRedrawAreas)
                for (const grectangle& r : static_cast<gchangedAreasPayload*>(p.message.payload.get())->value)
                    areas.push_back(r);
        return areas;
    }

    struct viewerList : gregisterLinkSessions {
        void forEachSession(const std::function<void(gregisterLinkSession&)>& visit) override
        {
            for (gregisterLinkSession* s : sessions)
                visit(*s);
        }
        std::vector<gregisterLinkSession*> sessions;
    };

    recordingPoster poster;
    gremoteStation a;
    std::unique_ptr<stationLinkDoor> door;
    gscreen* vue = nullptr;
    viewerList viewers;
    gregisterLinkSessions* previousViewers = nullptr;
    std::thread reader;
};

}

TEST_F(consoleAFollowsB, AsSignOnAndF4AtBAndOnlyTheChangedIndicatorRedrawn)
{
    // Wrong passwords are refused (27), the right one accepted, and A learns B's levels.
    EXPECT_EQ(0, signOnAtB("Chef", "faux"));
    EXPECT_EQ(0, signOnAtB("Personne", "secret"));
    EXPECT_EQ(1, signOnAtB("Opérateur", "secret"));
    // The levels reach A apart from the answer to the sign-on, so they are awaited separately.
    ASSERT_TRUE(waitUntil([&] { return a.signOn().levels().userLevel.load() == userLevelOperator; }));

    // Below B's AcknowledgeLevel, F4 on A leaves B's alarm as it is.
    gregister& pompe = reg("POMPE");
    onRequestQueue([&] { pompe.getBistateSupplement()->setState(1, 0, 1); });
    vue->acknowledgeAlarms();
    // This sign-on travels on the same link after the operator's acknowledge, so its answer shows
    // that B has already read that request. The count of 0 checked below is then a refusal and not
    // a delay.
    EXPECT_EQ(1, signOnAtB("Chef", "secret"));
    ASSERT_TRUE(waitUntil([&] { return a.signOn().levels().userLevel.load() == userLevelSupervisor; }));
    drainRequests();
    EXPECT_EQ(0, pompe.acknowledged.load());
    vue->acknowledgeAlarms();
    EXPECT_TRUE(waitUntil([&] { return pompe.acknowledged.load() == 1; }));

    // A change of a register on B redraws only its indicator's area on A's view.
    ASSERT_TRUE(waitUntil([&] { return a.findRegister(gstr("POMPE"))->state.load() == 1; }));
    // Called for its side effect: redraws caused by the alarm and the acknowledge are discarded,
    // and those gathered below come from the change to 0.
    redrawnAreas();
    onRequestQueue([&] { pompe.getBistateSupplement()->setState(0, 0, 1); });
    ASSERT_TRUE(waitUntil([&] { return a.findRegister(gstr("POMPE"))->state.load() == 0; }));
    std::vector<grectangle> areas;
    // The redraw may be posted after A's register has changed, so areas are gathered until at
    // least one arrives; an empty list would let the checks below pass without testing anything.
    ASSERT_TRUE(waitUntil([&] {
        for (const grectangle& r : redrawnAreas())
            areas.push_back(r);
        return !areas.empty();
    }));
    // One unit of margin is allowed on each side. Bounds of 10,10,19,19 accept areas from 9 to 20
    // on both axes, so a redraw of the whole view would fail.
    const grectangle indicator = vue->indicators.at(0)->bounds.normalised();
    for (const grectangle& r : areas) {
        EXPECT_GE(r.x1, indicator.x1 - 1);
        EXPECT_GE(r.y1, indicator.y1 - 1);
        EXPECT_LE(r.x2, indicator.x2 + 1);
        EXPECT_LE(r.y2, indicator.y2 + 1);
    }
}
