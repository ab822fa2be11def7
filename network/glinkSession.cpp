#include "network/glinkSession.h"

#include <algorithm>
#include <string>

#include "base/fsocketError.h"
#include "base/gjournalSink.h"
#include "drivers/jserialPortTable.h"
#include "network/glinkRequest.h"
#include "network/gnetworkSecurity.h"
#include "registers/gregister.h"
#include "script/sclRemoteCommandTask.h"
#include "script/sclThreadTask.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

namespace {

// The marks that kinds 4 and 5 put in their stream's version, below every peer's.
constexpr int32_t oneRequestMark = 1;
constexpr int32_t severalRequestsMark = 2;
constexpr int32_t lowestPeerVersion = 500;

// Remote request replies.
constexpr uint8_t replyCode = 3;
constexpr uint8_t requestDoneCode = 2;
enum replyStatus : uint8_t { malformed = 1, unknownProgram = 2, notGranted = 3 };
constexpr int malformedText = 59671;
constexpr int unknownNameText = 59672;
constexpr int unknownProgramText = 59673;
constexpr int notGrantedText = 59674;
constexpr int requestStartedText = 59675;
constexpr int requestRefusedText = 59676;
constexpr int commandRefusedText = 59677;
// More parameters than any program reads: the request is malformed.
constexpr int32_t parameterLimit = 4096;

constexpr uint32_t closingPauseMs = 500;
constexpr uint32_t watcherPeriodMs = 100;

void pause(uint32_t ms)
{
    gevent never{true, false};
    never.wait(gtimeout(ms));
}

gstr fillText(int id, const gstr& first, const gstr& second = gstr(""))
{
    gstr pattern;
    pattern.loadString(id);
    gstr text("");
    text.appendFormat(pattern, first, second);
    return text;
}

// A question of a task to the peer, sent and answered as a link request under the task's
// number.
class taskLinkRequest : public glinkRequest {
public:
    taskLinkRequest(sclLinkRequest& asked, int32_t number) : glinkRequest(number, asked.code), asked(asked) {}
    void transmitState(gbyteStream& stream) override
    {
        glinkRequest::transmitState(stream);
        asked.writePayload(stream);
    }
    void onReply(gbyteStream& stream) override { asked.readAnswer(stream); }
    void onFailure() override { asked.failed(); }

private:
    sclLinkRequest& asked;
};

}

glinkSessionRegistry& linkSessions()
{
    static glinkSessionRegistry registry;
    return registry;
}

glinkSession::glinkSession(std::unique_ptr<_fsocketStream> accepted)
    : socketLink(std::move(accepted)), link(socketLink.get())
{
    uint16_t port = 0;
    if (!socketLink->socket.peerAddress(peer, port))
        peer = 0;
}

glinkSession::glinkSession(gbyteStream& stream) : link(&stream) {}

glinkSession::~glinkSession()
{
    state = dropped;
    for (glinkValueWatch& watch : watchList) {
        gmutexLock hold(watch.watched->subscribers.mutex);
        watch.entry->link.remove();
    }
    watchList.clear();
    glinkSessionRegistry& sessions = linkSessions();
    {
        gmutexLock hold(sessions.list.mutex);
        if (listLink.owner) {
            listLink.remove();
            --sessions.listed;
        }
    }
    {
        gsignOnSessionList& signOns = signOnSessions();
        gmutexLock hold(signOns.lock);
        std::erase(signOns.sessions, static_cast<gsignOnSession*>(this));
    }
    shutdownSocket();
    cancelLinkRequests(pending);
    taskCounter.waitForZero(gtimeout::forever);
    {
        // The last task counts itself out under the mutex and may still be releasing it.
        gmutexLock settled(mutex);
    }
    // Kinds 4 and 5 mark their stream below any peer's version; a kind-5 watcher thread must
    // be done with the session before it goes.
    if (link->version < 500) {
        ending = 1;
        watcherEnded.wait(gtimeout::forever);
    }
    {
        gmutexLock hold(sessions.allLock);
        std::erase(sessions.all, this);
    }
}

void glinkSession::writeFailed()
{
    writeHasFailed = true;
    state = dropped;
    shutdownSocket();
}

void glinkSession::closeSocket()
{
    writeHasFailed = true;
    shutdownSocket();
}

void glinkSession::shutdownSocket()
{
    if (socketLink)
        socketLink->socket.shutdown();
}

void glinkSession::boundReads(int32_t milliseconds)
{
    if (socketLink)
        socketLink->socket.setReceiveTimeout(milliseconds);
}

void glinkSession::signedOnAs(const gstr& name)
{
    userName = name;
    signedOnInHandshake = true;
}

void glinkSession::execute(sclLinkRequest& request, int32_t number)
{
    taskLinkRequest asked(request, number);
    asked.execute(*this);
}

void glinkSession::taskEnded()
{
    gmutexLock hold(mutex);
    --taskCounter;
}

gstr glinkSession::peerAddress()
{
    if (!socketLink)
        return gstr("");
    return gstr(addressText(peer).c_str());
}

gstr glinkSession::peerName()
{
    // The reverse look-up is bounded, and done once: the sign-on shows it as the user's place.
    std::call_once(peerNameLooked, [this] {
        std::string name = socketLink ? getHostName(peer) : std::string();
        peerComputerName = name.empty() ? peerAddress() : gstr(name.c_str());
    });
    return peerComputerName;
}

// ---- the first message and the kinds ----

void glinkSession::receiveFirstMessage()
{
    uint8_t kind = 0;
    try {
        // A peer that connects and says nothing must not hold a session for ever.
        boundReads(linkServerLimits().kindByteMs);
        kind = stream().readByte();
        boundReads(0);
    } catch (fsocketError) {
        return;
    }
    try {
        switch (kind) {
        case 1:
        case 2:
            serveViewer(kind);
            break;
        case 3:
            serveRemoteCommand();
            break;
        case 4:
            serveRemoteRequests(false);
            break;
        case 5:
            serveRemoteRequests(true);
            break;
        case 6:
            serveRemoteValues();
            break;
        default:
            break;
        }
    } catch (fsocketError) {
        if (kind == 1 || kind == 2)
            signOff(this, nullptr);
    }
    if (kind == 4 || kind == 5)
        pause(closingPauseMs);
}

void glinkSession::enterSessionList()
{
    glinkSessionRegistry& sessions = linkSessions();
    gmutexLock hold(sessions.list.mutex);
    listLink.queue(sessions.list);
    ++sessions.listed;
    // A stop that came during the handshake did not find the session in the list.
    if (sessions.stops.load() != stopsWhenAccepted)
        tellServerStopped(*this);
}

void glinkSession::serveViewer(uint8_t kind)
{
    if (!AllowConnect.load())
        return;
    if (answerViewerHandshake(*this, kind == 1 ? linkKind::olderViewer : linkKind::viewer) == handshakeEnd::closed)
        return;
    enterSessionList();
    {
        gsignOnSessionList& signOns = signOnSessions();
        gmutexLock hold(signOns.lock);
        signOns.sessions.push_back(this);
    }
    logOnlyAlarms = readLogOnlyAlarms(*this);
    {
        gmutexLock hold(mutex);
        if (!endedByServerStop)
            state = loggedOn;
    }
    if (!logOnlyAlarms.load())
        sendDisabledDeviceEntries(*this);
    sendAllRegisters(*this, 1, logOnlyAlarms.load());
    {
        gmutexLock hold(mutex);
        stream().flush();
    }
    serveRequests(requestMode::viewer);
}

void glinkSession::serveRemoteCommand()
{
    if (!AllowConnect.load())
        return;
    if (!AllowRtsRequests.load()) {
        writeJournalEntry(fillText(commandRefusedText, peerAddress()), plogKind::ordinary);
        return;
    }
    answerVersionHandshake(*this);
    // The command that follows is served once remote commands are built; until then the
    // connection ends after the versions, and the sender reports the link as ended.
}

void glinkSession::serveRemoteRequests(bool several)
{
    // The session writes its replies from now on, on this thread and the tasks'.
    state = loggedOn;
    if (!several) {
        stream().version = oneRequestMark;
        handleRtsRequest();
        taskCounter.waitForZero(gtimeout::forever);
        return;
    }
    watcherEnded.reset();
    gthread watcher;
    if (!watcher.start([](void* s) { watchRtsConnection(*static_cast<glinkSession*>(s)); }, this)) {
        watcherEnded.set();
        return;
    }
    stream().version = severalRequestsMark;
    try {
        for (bool first = true; sclThreadTask::mayStart(); first = false) {
            if (!first)
                stream().readByte();
            handleRtsRequest();
            if (!AllowRtsRequests.load())
                break;
        }
    } catch (fsocketError) {
        taskCounter.waitForZero(gtimeout::forever);
        throw;
    }
    taskCounter.waitForZero(gtimeout::forever);
}

void glinkSession::watchRtsConnection(glinkSession& session)
{
    while (sclThreadTask::mayStart() && !session.ending.load())
        pause(watcherPeriodMs);
    session.taskCounter.waitForZero(gtimeout::forever);
    pause(closingPauseMs);
    session.shutdownSocket();
    session.watcherEnded.set();
}

void glinkSession::serveRemoteValues()
{
    if (!AllowConnect.load())
        return;
    if (answerVersionHandshake(*this) == handshakeEnd::closed)
        return;
    enterSessionList();
    serveValueWatch();
}

namespace {

// The reply of a remote request, then its end mark on a connection that serves several;
// flushed. Under the session's mutex.
void replyToRequest(glinkSession& session, int32_t number, uint8_t status, const gstr& text)
{
    gmutexLock hold(session.mutex);
    gbyteStream& out = session.stream();
    out.writeByte(replyCode);
    out.writeInt32(number);
    out.writeByte(status);
    text.writeTo(out);
    out.writeByte(0);
    if (out.version >= severalRequestsMark) {
        out.writeByte(requestDoneCode);
        out.writeInt32(number);
    }
    out.flush();
}

}

void glinkSession::handleRtsRequest()
{
    gbyteStream& in = stream();
    const int32_t number = in.readInt32();
    gstr name;
    if (!name.readFrom(in, false)) {
        gstr unknown;
        unknown.loadString(unknownNameText);
        replyToRequest(*this, number, malformed, fillText(malformedText, unknown));
        throw fsocketError::badData;
    }
    // A request carries no sign-on: where every connection must sign on, none is served.
    if (!AllowRtsRequests.load() || AuthenticateAllKinds.load()) {
        writeJournalEntry(fillText(requestRefusedText, name, peerAddress()), plogKind::ordinary);
        replyToRequest(*this, number, notGranted, fillText(notGrantedText, name));
        return;
    }
    gprogramDefinition* program = programTable.findElement(name);
    if (!program) {
        replyToRequest(*this, number, unknownProgram, fillText(unknownProgramText, name));
        return;
    }
    const int32_t count = in.readInt32();
    std::vector<gstr> parameters;
    bool wellFormed = count >= 0 && count <= parameterLimit;
    for (int32_t i = 0; wellFormed && i < count; ++i) {
        gstr parameter;
        wellFormed = parameter.readFrom(in, false);
        parameters.push_back(std::move(parameter));
    }
    if (!wellFormed) {
        replyToRequest(*this, number, malformed, fillText(malformedText, name));
        throw fsocketError::badData;
    }
    if (!sclThreadTask::mayStart())
        return;
    {
        gmutexLock hold(mutex);
        ++taskCounter;
    }
    writeJournalEntry(fillText(requestStartedText, name, peerAddress()), plogKind::ordinary);
    sclThreadTask::start(new sclRemoteCommandTask(*program, *this, number, std::move(parameters)));
}
