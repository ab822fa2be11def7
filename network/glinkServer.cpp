// The link server: the thread that accepts connections on the link port, the limits on what
// it accepts, and the stopping and cutting of its sessions. The sessions themselves are in
// glinkSession.cpp.
#include <algorithm>
#include <atomic>
#include <string>

#include "base/fsocketError.h"
#include "base/gjournalSink.h"
#include "base/glockOrder.h"
#include "base/glinkCode.h"
#include "base/gregistryKey.h"
#include "base/gsettings.h"
#include "base/plog.h"
#include "network/glinkSession.h"
#include "network/gpeerJournal.h"
#include "network/gremoteCommandConnections.h"
#include "script/sclRemoteCommands.h"

namespace {

// Peers from this version on understand the byte 81 and close the link themselves.
constexpr int32_t knowsServerStopped = 516;
constexpr int sessionFaultText = 60803;

constexpr const gsetting& idleSeconds = setting(gsettingPlace::security, "IdleSeconds");
constexpr const gsetting& openingSeconds = setting(gsettingPlace::security, "OpeningSeconds");
constexpr const gsetting& anonymousPerAddress = setting(gsettingPlace::security, "AnonymousPerAddress");
constexpr const gsetting& anonymousSessions = setting(gsettingPlace::security, "AnonymousSessions");
// The server's own limits are the settings' defaults, and the anonymous shares stay within the
// sessions it serves.
static_assert(idleSeconds.defaultValue * 1000 == glinkServerLimits{}.idleMs);
static_assert(openingSeconds.defaultValue * 1000 == glinkServerLimits{}.openingMs);
static_assert(anonymousPerAddress.defaultValue == glinkServerLimits{}.anonymousFromOneAddress);
static_assert(anonymousSessions.defaultValue == glinkServerLimits{}.anonymousSessions);
static_assert(anonymousPerAddress.bounds.highest <= glinkServerLimits{}.fromOneAddress);
static_assert(anonymousSessions.bounds.highest <= glinkServerLimits{}.sessions);

struct serverState {
    gmutex mutex{glockRank::serverStartStop};
    // Signalled while no server thread runs.
    gevent stopped{false, false};
    fsocket listener;
    // Held to shut the listener or to close it, never while waiting: a number is never shut
    // after it was closed and given to another socket.
    gmutex listenerLock{glockRank::listener};
    std::atomic<int32_t> stop{0};
    std::atomic<bool> installed{false};
};

serverState& server()
{
    // Never destroyed: a server thread may still end while the program exits.
    static serverState& s = *new serverState;
    return s;
}

void closeListener(serverState& s)
{
    gmutexLock closing(s.listenerLock);
    s.listener.close();
}

// The journal's entries go to the listed sessions, in list order.
class journalForwarder : public plogLinks {
public:
    void forwardEntry(const gdateTime& universalTime, const gstr& message, plogKind kind, plogWindow window) override
    {
        linkSessions().forEach(glinkSessionRegistry::kind::listed, [&](glinkSession& session) {
            session.post(glinkConnection::loggedOn,
                         [&](gbyteStream& stream) { plog::sendEntry(stream, universalTime, message, kind, window); });
        });
    }
};

// STARTNET, STOPNET and NETUP%; CALLRMT and RUNRMT go to the link client's remote commands.
class serverStatements : public sclRemoteCommands {
public:
    startAnswer startRemoteProgram(uint32_t address, const gstr& program, const gptrArray<gargument>& arguments,
                                   bool mayTalkToUser, sclTask* waiter) override
    {
        return startRemoteCommand(address, program, arguments, mayTalkToUser, waiter);
    }
    void leaveRemoteCall(sclTask& waiter) override { leaveRemoteCommands(waiter); }
    void tasksToldToEnd() override { stopRemoteCommands(); }
    void tasksGoOn() override { allowRemoteCommands(); }
    void startServer() override { startLinkServer(); }
    void stopServer() override { stopLinkServer(); }
    bool isServerRunning() override { return isLinkServerRunning() != 0; }
};

void sessionThread(void* argument)
{
    auto* session = static_cast<glinkSession*>(argument);
    try {
        session->receiveFirstMessage();
    } catch (...) {
        // The thread still ends the session, or the station close would wait for it.
        gstr line("");
        line.appendFormat(gstr::loaded(sessionFaultText), session->peerAddress(), describeCurrentException());
        journalPeerRefusal(session->peerAddressValue(), peerLine::sessionFault, line, journalFaultKind);
    }
    delete session;
    // The model may go as soon as the count reaches 0: nothing of the session is used after.
    --linkSessionThreads();
}

std::vector<uint32_t> parseAddressList(const gstr& text)
{
    std::vector<uint32_t> addresses;
    const std::string all = text.length > 0 ? std::string(text.data, static_cast<size_t>(text.length)) : std::string();
    size_t at = 0;
    while (at <= all.size()) {
        size_t end = all.find(',', at);
        if (end == std::string::npos)
            end = all.size();
        std::string item = all.substr(at, end - at);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        uint32_t address = 0;
        if (!item.empty() && parseAddress(item, address))
            addresses.push_back(address);
        at = end + 1;
    }
    return addresses;
}

}

glinkServerLimits& linkServerLimits()
{
    static glinkServerLimits limits;
    return limits;
}

gthreadSynchCounter& linkSessionThreads()
{
    static gthreadSynchCounter& counter = *new gthreadSynchCounter;
    return counter;
}

void loadLinkServerSettings()
{
    glinkServerLimits& limits = linkServerLimits();
    const glinkServerLimits defaults;
    // A day of silence at most (0: never closed); the opening within ten minutes; the anonymous
    // shares within the sessions that the server serves from one address and in all.
    limits.idleMs = readSetting(idleSeconds) * 1000;
    limits.openingMs = readSetting(openingSeconds) * 1000;
    limits.anonymousFromOneAddress = readSetting(anonymousPerAddress);
    limits.anonymousSessions = readSetting(anonymousSessions);
    limits.heartbeatMs = readSetting(setting(gsettingPlace::security, "Heartbeat")) != 0 ? defaults.heartbeatMs : 0;
    limits.followers = parseAddressList(gregistryKey(gstr("Security")).readString(gstr("Followers"), gstr("")));
}

void installLinkServer()
{
    gregisterLinkSessions::install(&linkSessions());
    static journalForwarder& forwarder = *new journalForwarder;
    plog::setLinks(&forwarder);
    static serverStatements& statements = *new serverStatements;
    sclRemoteCommands::install(&statements);
    server().installed = true;
}

void listenForLinks(fsocket& listener, uint16_t port)
{
    // Its connections inherit TCP_NODELAY: a message leaves at once, not once the peer has
    // acknowledged the one before.
    listener.bind(port, true);
    listener.listen();
}

bool keepLinkAlive(fsocket& socket)
{
    const glinkServerLimits& limits = linkServerLimits();
    try {
        // A peer that vanished without a word is noticed by the probes.
        socket.setKeepAlive(limits.keepAliveIdle, limits.keepAliveInterval, limits.keepAliveProbes);
    } catch (fsocketError) {
        return false;
    }
    return true;
}

bool glinkSession::start(std::unique_ptr<fsocketStream> link)
{
    const glinkServerLimits& limits = linkServerLimits();
    if (!keepLinkAlive(link->socket))
        return false;
    auto* session = new glinkSession(std::move(link));
    const glinkSessionRegistry::admission admitted = linkSessions().admit(*session, limits);
    if (!admitted.admitted) {
        delete session;
        return false;
    }
    session->onProbation = admitted.onProbation;
    const gstr peer = session->peerAddress();
    gthread starter;
    if (!starter.start(sessionThread, session)) {
        delete session;
        --linkSessionThreads();
        journalRefusedThread(threadUse::linkSession, peer);
        return false;
    }
    threadStarted(threadUse::linkSession, peer);
    return true;
}

void startLinkServer()
{
    serverState& s = server();
    {
        gmutexLock hold(s.mutex);
        // A program that did not install the server (a test of other parts) never listens.
        if (!s.installed.load() || !s.stopped.wait(gtimeout(0)))
            return;
        s.stop = 0;
        s.stopped.reset();
        gthread starter;
        if (starter.start(runLinkServer, nullptr)) {
            threadStarted(threadUse::linkServer);
            return;
        }
        s.stopped.set();
    }
    journalRefusedThread(threadUse::linkServer);
}

void runLinkServer(void*)
{
    serverState& s = server();
    try {
        listenForLinks(s.listener, linkPort);
    } catch (fsocketError) {
        closeListener(s);
        s.stopped.set();
        return;
    }
    // A stop that came before the bind found no socket to shut.
    while (!s.stop.load()) {
        std::unique_ptr<fsocketStream> link;
        try {
            link = acceptStream(s.listener);
        } catch (fsocketError) {
            break;
        }
        if (link)
            glinkSession::start(std::move(link));
    }
    closeListener(s);
    s.stopped.set();
}

int32_t isLinkServerRunning() { return server().stopped.wait(gtimeout(0)) ? 0 : 1; }

void stopLinkServer()
{
    serverState& s = server();
    {
        gmutexLock hold(s.mutex);
        s.stop = 1;
        {
            gmutexLock shutting(s.listenerLock);
            s.listener.shutdown();
        }
        s.stopped.wait(gtimeout::forever);
    }
    linkSessions().serverStopped();
}

void glinkSession::tellServerStopped()
{
    gmutexLock hold(lock());
    if (endedByServerStop)
        return;
    // A viewer between its listing and its registers is not logged on yet, but its peer reads
    // an 81 as well there: only a failed write makes the cut the answer.
    const bool told = stream().version >= knowsServerStopped && !writeHasFailed &&
                      post(anyState, [](gbyteStream& out) { out.writeByte(linkCode::serverStopped); });
    if (!told)
        shutdownSocket();
    endedByServerStop = true;
    state = dropped;
}

void notifyStationClosing()
{
    linkSessions().forEach(glinkSessionRegistry::kind::listed, [](glinkSession& session) {
        session.post(glinkConnection::loggedOn, [](gbyteStream& stream) { stream.writeByte(linkCode::stationClosing); });
    });
}

void closeLinkSessions()
{
    glinkSessionRegistry& sessions = linkSessions();
    sessions.waitUntilNoneListed(gtimeout(static_cast<uint32_t>(linkServerLimits().closeWaitMs)));
    sessions.forEach(glinkSessionRegistry::kind::listed, [](glinkSession& session) {
        gmutexLock hold(session.lock());
        session.state = glinkConnection::dropped;
        session.shutdownSocket();
    });
    // The others first stop reading, so that what their tasks told last (a command's stop and
    // its end) leaves before the cut; a peer that takes nothing holds this only for the bound.
    sessions.forEach(glinkSessionRegistry::kind::all, [](glinkSession& session) { session.stopReading(); });
    linkSessionThreads().waitForZero(gtimeout(static_cast<uint32_t>(linkServerLimits().closeLastWordsMs)));
    // Sessions of every kind read the station's tables: none may outlive its model. Cut, they
    // end at once, once the tasks they started have ended (the close ended those before).
    sessions.forEach(glinkSessionRegistry::kind::all, [](glinkSession& session) { session.shutdownSocket(); });
    linkSessionThreads().waitForZero(gtimeout::forever);
    journalPeerSessionsClosed();
}
