// Remote commands (kind 3) and remote requests (kinds 4 and 5) on the server: a session started
// as the link server starts it, over a loopback connection whose other end the test plays.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gsocketStream.h"
#include "base/plog.h"
#include "definition/gsignOnState.h"
#include "network/gremoteCommandConnections.h"
#include "network/gpeerLinePace.h"
#include "network/gremoteStation.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "script/sclRemoteCommandTask.h"
#include "script/sclThreadTask.h"
#include "support/manualClockScope.h"
#include "support/recordingLinkSession.h"
#include "support/scriptedCaller.h"
#include "support/scriptedLinkServer.h"
#include "support/waitUntil.h"

namespace {

const char station[] = R"stn(PROGRAM SOMME
    CODE "10 SETPVAR \"R\", N + 1"
END
PROGRAM BOUCLE
    CODE "10 PRINT \"en route\""
    CODE "20 GOTO 20"
END
PROGRAM ECHO
    CODE "10 RTSSEND \"un\""
    CODE "20 RTSSEND RTSPRM$(2)"
END
PROGRAM FINI
    CODE "10 A = 1"
END
PROGRAM ATTENTE
    CODE "10 PRINT \"attente\""
END
PROGRAM OUVERT
    SHOW_ALWAYS YES
    CODE "10 A = 1"
END
)stn";

// A remote command's call after the versions: its number and program, the argument records
// given as bytes, the caller's name and the dialog flag.
linkBytes commandCall(int32_t number, const char* program, const linkBytes& arguments, const gstr& caller, uint8_t dialog)
{
    return bytesOf([&](gbyteStream& s) {
        s.writeInt32(number);
        gstr(program).writeTo(s);
        s.writeBytes(arguments.data(), static_cast<int32_t>(arguments.size()));
        s.writeByte(0);
        caller.writeTo(s);
        s.writeByte(dialog);
    });
}

linkBytes numberArgument(const char* name, double value)
{
    return bytesOf([&](gbyteStream& s) {
        s.writeByte(1);
        gstr(name).writeTo(s);
        s.writeDouble(value);
    });
}

// A remote request: its number, the program's name and the parameters.
linkBytes request(int32_t number, const char* program, const std::vector<const char*>& parameters)
{
    return bytesOf([&](gbyteStream& s) {
        s.writeInt32(number);
        gstr(program).writeTo(s);
        s.writeInt32(static_cast<int32_t>(parameters.size()));
        for (const char* p : parameters)
            gstr(p).writeTo(s);
    });
}

linkBytes reply(int32_t number, rtsReplyStatus status, const char* text)
{
    return bytesOf([&](gbyteStream& s) {
        s.writeByte(linkCode::requestReply);
        s.writeInt32(number);
        s.writeByte(static_cast<uint8_t>(status));
        gstr(text).writeTo(s);
        s.writeByte(0);
    });
}

class remoteCommandServer : public scriptedCallerTest {
protected:
    remoteCommandServer() : scriptedCallerTest(station, testLinkAddress(91), testLinkAddress(92)) {}

    // Kind 3 and the versions exchanged.
    void connectCommand()
    {
        connect(uint8_t(linkKind::remoteCommand));
        exchangeVersions(gbyteStream::ownVersion);
    }
};

TEST_F(remoteCommandServer, AnUnknownProgramGetsOneByteZeroAndTheEnd)
{
    connectCommand();
    send(commandCall(5, "INCONNU", {}, gstr(), 0));
    EXPECT_EQ(linkBytes{0}, readToEnd(*peer)) << "nothing read after the name, nothing sent after the 0";
    EXPECT_TRUE(
        journal.waitForLine("Télécommande «\u00a0INCONNU\u00a0» demandée par 127.0.70.92 refusée\u00a0: elle n'existe pas"));
}

// Where every kind signs on, a command runs what its user could run from a screen: a program
// with SHOW_ALWAYS, or any other at the CONTROL level. Any signed-on user used to run any
// program.
TEST_F(remoteCommandServer, WhereEveryKindSignsOnACommandRunsWhatItsUserMayRunFromAScreen)
{
    loadUsers(gmachineBinding());
    for (auto [name, level] : {std::pair{"Aucun", userLevelNone}, std::pair{"Opérateur", userLevelOperator}}) {
        guser* u = new guser(false);
        u->name = gstr(name);
        u->level = level;
        u->setPassword(gstr("secret"));
        userTable().enter(u);
    }
    ASSERT_EQ(userLevelOperator, localSecurityLevels().levels[actionControl].load());
    AuthenticateAllKinds = 1;
    const struct {
        const char* user;
        const char* program;
        bool runs;
    } rows[] = {
        {"Aucun", "FINI", false},
        {"Aucun", "OUVERT", true},
        {"Opérateur", "FINI", true},
    };
    int32_t number = 20;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.user) + " asks for " + row.program);
        connect(uint8_t(linkKind::remoteCommand));
        peer->writeInt32(gbyteStream::ownVersion);
        peer->flush();
        ASSERT_EQ(gbyteStream::ownVersion, peer->readInt32());
        ASSERT_EQ('4', peer->readByte()) << "a sign-on is asked for with the version";
        peer->writeByte('5');
        answerSignOnChallenge(gstr(row.user), gstr("secret"), *peer);
        ASSERT_EQ('6', peer->readByte());
        send(commandCall(++number, row.program, {}, gstr(), 0));
        if (row.runs) {
            EXPECT_EQ(linkBytes{1}, read(1));
            expectNext(numbered(linkCode::programEnded, number));
        } else {
            EXPECT_EQ(linkBytes{0}, readToEnd(*peer)) << "refused as an unknown program";
            EXPECT_TRUE(
                journal.waitForLine(std::string("Télécommande «\u00a0") + row.program +
                                    "\u00a0» demandée par 127.0.70.92 refusée\u00a0: son usager n'a pas le niveau requis"));
        }
    }
    resetSignOn();
    userTable().clearAll();
}

TEST_F(remoteCommandServer, AKnownProgramRunsWithItsArgumentsAndItsEndSends31)
{
    connectCommand();
    send(commandCall(7, "SOMME", numberArgument("N", 2), gstr("APPELANT"), 1));
    EXPECT_EQ(linkBytes{1}, read(1));
    // SETPVAR reaches the caller as the request 84 under the call's number.
    expectNext(numbered(linkCode::setCallerVariable, 7) + bytesOf([](gbyteStream& s) {
                   gstr("R").writeTo(s);
                   s.writeDouble(3);
               }));
    send(numbered(linkCode::setCallerVariable, 7) + linkBytes{1});
    expectNext(numbered(linkCode::programEnded, 7));
    EXPECT_TRUE(journal.waitForLine("Télécommande «\u00a0SOMME\u00a0» lancée par 127.0.70.92"));
}

TEST_F(remoteCommandServer, MalformedArgumentsEndTheConnectionBeforeAnyTaskExists)
{
    struct row {
        const char* name;
        linkBytes arguments;
    } rows[] = {
        {"names that differ in letter case only", numberArgument("N", 1) + numberArgument("n", 2)},
        {"a name that is no script name", numberArgument("2N", 1)},
        {"a name of two suffixes", numberArgument("N$%", 1)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        connectCommand();
        send(commandCall(8, "SOMME", r.arguments, gstr("APPELANT"), 1));
        EXPECT_EQ(linkBytes{1}, readToEnd(*peer)) << "no request, no end of a task";
        EXPECT_EQ(0, static_cast<int32_t>(sclThreadTask::runningTaskCount()));
    }
    // More arguments than any program takes.
    linkBytes many;
    for (int i = 0; i < 257; ++i)
        many = many + numberArgument(("A" + std::to_string(i)).c_str(), i);
    connectCommand();
    send(commandCall(9, "SOMME", many, gstr("APPELANT"), 1));
    EXPECT_EQ(linkBytes{1}, readToEnd(*peer));
}

TEST_F(remoteCommandServer, ClosingTheStationStopsARunningCommandWith85Then31)
{
    connectCommand();
    send(commandCall(4, "BOUCLE", {}, gstr(), 1));
    EXPECT_EQ(linkBytes{1}, read(1));
    // The message shows the program running; it loops once it has the answer.
    expectNext(numbered(linkCode::plainMessage, 4) + bytesOf([](gbyteStream& s) {
                   gstr("BOUCLE").writeTo(s);
                   gstr("en route").writeTo(s);
               }));
    send(numbered(linkCode::plainMessage, 4));
    // The close tells the tasks to end, and forces the one that goes on once its bound passed.
    sclThreadTask::endTasksBound = gtimeout(50);
    closeStation();
    sclThreadTask::endTasksBound = gtimeout(10000);
    const linkBytes told = readToEnd(*peer);
    ASSERT_GE(told.size(), 10u) << testing::PrintToString(told);
    EXPECT_EQ(numbered(linkCode::programStopped, 4), linkBytes(told.begin(), told.begin() + 5));
    EXPECT_EQ(numbered(linkCode::programEnded, 4), linkBytes(told.end() - 5, told.end()))
        << "every look at the stop may tell it; the end comes last";
}

TEST_F(remoteCommandServer, TheStationsSwitchesReachTheRunningCommandConnections)
{
    gremoteCommandConnections& list = remoteCommandConnections();
    gremoteStation running;
    running.allowUserInterface(true);
    {
        gmutexLock hold(list.lock);
        EXPECT_TRUE(list.mayStart && list.mayRun) << "the open allowed them";
        list.connections.push_back(&running);
    }
    stopRemoteCommands();
    {
        gmutexLock hold(list.lock);
        EXPECT_FALSE(list.mayStart);
        EXPECT_FALSE(list.mayRun);
        list.connections.clear();
    }
    EXPECT_FALSE(running.allowsUserInterface());
    allowRemoteCommands();
    gmutexLock hold(list.lock);
    EXPECT_TRUE(list.mayStart && list.mayRun);
}

TEST_F(remoteCommandServer, SeveralRequestsEachEndWithTheirMarkerAndARefusedOnesParametersAreNotTheNextRequest)
{
    connect(uint8_t(linkKind::persistentRequests));
    send(request(1, "ECHO", {"a", "b"}));
    expectNext(reply(1, rtsReplyStatus::text, "un") + reply(1, rtsReplyStatus::text, "b") + numbered(linkCode::requestDone, 1));
    // An unknown program's parameters are read before its answer.
    send(linkBytes{0} + request(2, "RIEN", {"x", "y"}));
    expectNext(reply(2, rtsReplyStatus::unknownProgram,
                     "La t\xe9t\xe9"
                     "commande RIEN n'\xe9xiste pas.") +
               numbered(linkCode::requestDone, 2));
    send(linkBytes{0} + request(3, "ECHO", {"", "z"}));
    expectNext(reply(3, rtsReplyStatus::text, "un") + reply(3, rtsReplyStatus::text, "z") + numbered(linkCode::requestDone, 3));
    EXPECT_TRUE(journal.waitForLine("Télécommande «\u00a0ECHO\u00a0» demandée par 127.0.70.92"));
    EXPECT_TRUE(journal.waitForLine("Télécommande «\u00a0RIEN\u00a0» demandée par 127.0.70.92 refusée\u00a0: elle n'existe pas"));
}

TEST_F(remoteCommandServer, OneRequestForAnUnknownProgramGetsStatus2AndNoMarker)
{
    connect(uint8_t(linkKind::singleRequest));
    send(request(6, "RIEN", {}));
    EXPECT_EQ(reply(6, rtsReplyStatus::unknownProgram,
                    "La t\xe9t\xe9"
                    "commande RIEN n'\xe9xiste pas."),
              readToEnd(*peer));
}

TEST_F(remoteCommandServer, MalformedRequestsGetStatus1TheMarkerAndTheEnd)
{
    const char* const malformedEcho = "La demande d'\xe9x\xe9"
                                      "cuter la t\xe9l\xe9"
                                      "commande ECHO n'avais pas le format correct.";
    struct row {
        const char* name;
        linkBytes message;
        linkBytes answer;
    } rows[] = {
        {"a broken name header", linkBytes{0, 0, 0, 9, 0x12, 0x34, 0, 0},
         reply(9, rtsReplyStatus::malformed,
               "La demande d'\xe9x\xe9"
               "cuter la t\xe9l\xe9"
               "commande T\xe9l\xe9"
               "commande inconnue n'avais pas le format correct.") +
             numbered(linkCode::requestDone, 9)},
        {"a negative count", bytesOf([](gbyteStream& s) {
             s.writeInt32(10);
             gstr("ECHO").writeTo(s);
             s.writeInt32(-1);
         }),
         reply(10, rtsReplyStatus::malformed, malformedEcho) + numbered(linkCode::requestDone, 10)},
        {"more parameters than any program reads", bytesOf([](gbyteStream& s) {
             s.writeInt32(11);
             gstr("ECHO").writeTo(s);
             s.writeInt32(257);
         }),
         reply(11, rtsReplyStatus::malformed, malformedEcho) + numbered(linkCode::requestDone, 11)},
        {"a broken parameter", bytesOf([](gbyteStream& s) {
             s.writeInt32(12);
             gstr("ECHO").writeTo(s);
             s.writeInt32(1);
             s.writeInt32(0x7fff7fff);
         }),
         reply(12, rtsReplyStatus::malformed, malformedEcho) + numbered(linkCode::requestDone, 12)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        connect(uint8_t(linkKind::persistentRequests));
        send(r.message);
        EXPECT_EQ(r.answer, readToEnd(*peer));
    }
    EXPECT_EQ(0, static_cast<int32_t>(sclThreadTask::runningTaskCount()));
}

TEST_F(remoteCommandServer, WithoutAllowRtsRequestsARequestIsNotGrantedAndTheConnectionEnds)
{
    AllowRtsRequests = 0;
    connect(uint8_t(linkKind::persistentRequests));
    send(request(13, "ECHO", {"a"}) + linkBytes{0} + request(14, "ECHO", {}));
    EXPECT_EQ(reply(13, rtsReplyStatus::notGranted,
                    "La demande d'\xe9x\xe9"
                    "cuter la t\xe9l\xe9"
                    "commande ECHO n'a pas \xe9t\xe9 accord\xe9"
                    "e par le serveur.") +
                  numbered(linkCode::requestDone, 13),
              readToEnd(*peer));
    EXPECT_TRUE(journal.waitForLine("Télécommande «\u00a0ECHO\u00a0» demandée par 127.0.70.92 refusée"));
}

// The journal lines that match, without their date and time.
std::vector<std::string> linesWith(const testJournal& journal, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : journal.lines())
        if (line.find(text) != std::string::npos)
            found.push_back(line.substr(line.find(" - ") + 3));
    return found;
}

// A peer that asks for a program the station has not, again and again, on one connection or on
// many, of one kind or another: each refusal used to be a line (9,360 in 30 s from one
// connection on a Release build). They are paced by the address and the reason.
TEST_F(remoteCommandServer, RefusalsOfOnePeerAreJournaledOncePerPaceWhateverItsConnections)
{
    manualClockScope time;
    const std::string refused = "Télécommande «\u00a0RIEN\u00a0» demandée par 127.0.70.92 refusée\u00a0: elle n'existe pas";
    const linkBytes unknown = reply(0, rtsReplyStatus::unknownProgram,
                                    "La t\xe9t\xe9"
                                    "commande RIEN n'\xe9xiste pas.");
    connect(uint8_t(linkKind::persistentRequests));
    for (int32_t number = 1; number <= 20; ++number) {
        send((number > 1 ? linkBytes{0} : linkBytes{}) + request(number, "RIEN", {}));
        linkBytes expected = unknown;
        expected[4] = static_cast<uint8_t>(number);
        expectNext(expected + numbered(linkCode::requestDone, number));
    }
    // A remote command from the same address, for an unknown program too.
    connectCommand();
    send(commandCall(21, "RIEN", {}, gstr(), 0));
    EXPECT_EQ(linkBytes{0}, readToEnd(*peer));
    EXPECT_EQ(std::vector<std::string>{refused}, linesWith(journal, "refusée"));

    // Once the pace passed, told again with those not written.
    time.clock.advance(gpeerLinePace::paceMs);
    connect(uint8_t(linkKind::singleRequest));
    send(request(22, "RIEN", {}));
    readToEnd(*peer);
    EXPECT_TRUE(journal.waitForLine(refused + " (et 20 fois de plus en 5\u00a0min, sans ligne au journal)"));
    EXPECT_EQ(2u, linesWith(journal, "refusée").size());
    // The sessions read the manual clock: they end before it goes.
    EXPECT_TRUE(waitUntil([] { return linkSessionThreads() == 0; }));
}

// A peer whose granted requests come without end (a program there in a loop): each used to be a
// line (3,719 in 30 s from one connection on a Release build). They are written within the
// address's budget, and the count of the others is told as a connection of that peer ends.
TEST_F(remoteCommandServer, GrantedRequestsOfOnePeerAreWrittenWithinItsBudgetThenCounted)
{
    manualClockScope time;
    // A peer's budget of 2 KiB at once and 4 KiB an hour: some twenty lines.
    plog::setSizeLimit(256 * 1024);
    constexpr int32_t requests = 40;
    const std::string started = "Télécommande «\u00a0FINI\u00a0» demandée par 127.0.70.92";
    connect(uint8_t(linkKind::persistentRequests));
    for (int32_t number = 1; number <= requests; ++number) {
        send((number > 1 ? linkBytes{0} : linkBytes{}) + request(number, "FINI", {}));
        expectNext(numbered(linkCode::requestDone, number));
    }
    const size_t written = linesWith(journal, started).size();
    EXPECT_GE(written, 10u);
    EXPECT_LT(written, size_t{requests});
    EXPECT_TRUE(linesWith(journal, "non écrites").empty()) << "the count not yet";

    // The connection ends once the budget pays for the count's line.
    time.clock.advance(gpeerLinePace::paceMs);
    peer->socket.close();
    peer.reset();
    EXPECT_TRUE(journal.waitForLine("Ordinateur 127.0.70.92\u00a0: " + std::to_string(requests - written) +
                                    " lignes de ses demandes non écrites au journal\u00a0; il en fait plus que ce poste "
                                    "n'en écrit pour un ordinateur (4\u00a0Kio par heure, 2\u00a0Kio d'un coup)"));
    EXPECT_TRUE(waitUntil([] { return linkSessionThreads() == 0; }));
}

// Once the command or the requests it asked for ended, the peer used to keep its connection,
// its place and two threads for as long as it stayed silent.
TEST_F(remoteCommandServer, APeerSilentOnceItsTasksEndedIsClosedAtTheIdleBoundNotWhileOneRuns)
{
    const int32_t idleMs = linkServerLimits().idleMs;
    linkServerLimits().idleMs = 200;
    // True when the server closed the link; false when it stayed silent and open for the bound.
    auto closedByServer = [&](int32_t boundMs) {
        peer->socket.setReceiveTimeout(boundMs);
        try {
            peer->readByte();
            ADD_FAILURE() << "a byte came";
            return false;
        } catch (fsocketError e) {
            return e != fsocketError::timedOut;
        }
    };
    {
        SCOPED_TRACE("a command that ended");
        connectCommand();
        send(commandCall(30, "FINI", {}, gstr(), 0));
        expectNext(linkBytes{1});
        expectNext(numbered(linkCode::programEnded, 30));
        EXPECT_TRUE(closedByServer(10000));
    }
    {
        SCOPED_TRACE("requests that ended");
        connect(uint8_t(linkKind::persistentRequests));
        send(request(31, "ECHO", {"a", "b"}));
        expectNext(reply(31, rtsReplyStatus::text, "un") + reply(31, rtsReplyStatus::text, "b") +
                   numbered(linkCode::requestDone, 31));
        EXPECT_TRUE(closedByServer(10000));
    }
    {
        SCOPED_TRACE("a command that waits for its caller's answer");
        connectCommand();
        send(commandCall(32, "ATTENTE", {}, gstr(), 1));
        expectNext(linkBytes{1});
        expectNext(numbered(linkCode::plainMessage, 32) + bytesOf([](gbyteStream& s) {
                       gstr("ATTENTE").writeTo(s);
                       gstr("attente").writeTo(s);
                   }));
        EXPECT_FALSE(closedByServer(1000)) << "silent while its task runs, as the protocol wants";
        send(numbered(linkCode::plainMessage, 32));
        expectNext(numbered(linkCode::programEnded, 32));
        EXPECT_TRUE(closedByServer(10000));
    }
    linkServerLimits().idleMs = idleMs;
}

}
