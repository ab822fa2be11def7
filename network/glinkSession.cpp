#include "network/glinkSession.h"

#include <algorithm>
#include <string>

#include "base/fsocketError.h"
#include "base/gjournalSink.h"
#include "base/gthread.h"
#include "base/gyesNo.h"
#include "definition/gsignOnState.h"
#include "drivers/jserialPortTable.h"
#include "network/glinkDeadlineWatch.h"
#include "network/glinkRequest.h"
#include "network/gpeerJournal.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteStation.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "script/sclRemoteCommandTask.h"
#include "script/sclRemoteProgramTask.h"
#include "script/sclThreadTask.h"
#include "stationobjects/gargumentList.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"

namespace {

// Below every peer's version: kinds 4 and 5 mark their stream so.
constexpr int32_t lowestPeerVersion = 500;

constexpr int malformedText = 59671;
constexpr int unknownNameText = 59672;
constexpr int unknownProgramText = 59673;
constexpr int notGrantedText = 59674;
constexpr int requestStartedText = 59675;
constexpr int requestRefusedText = 59676;
constexpr int commandRefusedText = 59677;
constexpr int commandStartedText = 59678;
constexpr int requestUnknownText = 59679;
constexpr int requestMalformedText = 59680;
constexpr int requestBelowLevelText = 59690;
constexpr int viewerSilentText = 60400;
constexpr int viewerBadMessageText = 60401;
constexpr int viewerPlaceGivenText = 60402;
constexpr int viewerRefusedSignOnsText = 60403;
// No program takes more: a longer list is malformed, and a peer cannot make the session hold
// more than this many strings of the stream's bound.
constexpr int32_t parameterLimit = 256;
constexpr int32_t argumentLimit = 256;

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

gstr notReadingLine(const gstr& peerAddress)
{
    gstr line("");
    line.appendFormat(
        gstr(utf8ToCp1252("Branchement de l'ordinateur ^1 coupé\u00a0: il ne prend plus ce qui lui est envoyé").c_str()),
        peerAddress);
    return line;
}

gstr numberText(int32_t n)
{
    gstr text("");
    text.appendInteger(n);
    return text;
}

// Who asked for what, and what became of it: the server's journal says who ran what here, and
// what it refused to whom, at the pace of gpeerLinePace for a peer that asks again and again.
void journalRefusedCall(int id, peerLine why, const gstr& program, glinkSession& session)
{
    journalPeerRefusal(session.peerAddressValue(), why, fillText(id, program, session.peerAddress()), plogKind::ordinary);
}

void journalStartedCall(int id, const gstr& program, glinkSession& session)
{
    journalPeerAction(session.peerAddressValue(), fillText(id, program, session.peerAddress()));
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

bool linkPeerMayRun(bool signedOn, bool openToAll, int32_t level)
{
    return signedOn && (openToAll || level >= localSecurityLevels().levels[actionControl].load());
}

glinkSession::glinkSession(std::unique_ptr<fsocketStream> accepted) : socketLink(std::move(accepted)), link(socketLink.get())
{
    uint16_t port = 0;
    if (!socketLink->socket.peerAddress(peer, port))
        peer = 0;
}

glinkSession::glinkSession(gbyteStream& stream) : link(&stream) {}

glinkSession::~glinkSession()
{
    // Before anything of the socket goes: the watch never shuts it after this.
    if (socketLink)
        linkDeadlines().disarm(socketLink->socket);
    {
        // Under the lock a request takes to list itself: one that saw the session live is
        // listed before the cancel below, else it sees it dropped; never waits for ever.
        gmutexLock hold(lock());
        state = dropped;
    }
    for (glinkValueWatch& watch : watchList) {
        gmutexLock hold(watch.watched->subscribers.mutex);
        watch.entry->link.remove();
    }
    watchList.clear();
    linkSessions().unlist(*this);
    shutdownSocket();
    // Its tasks and a watcher may still post until they end: they are refused from now on, and
    // the outbox goes only after them.
    if (socketLink)
        socketLink->closeOutbox();
    cancelLinkRequests(pending);
    taskCounter.waitForZero(gtimeout::forever);
    {
        // The last task counts itself out under the lock and may still be releasing it.
        gmutexLock settled(lock());
    }
    // Kinds 4 and 5 mark their stream below any peer's version; a kind-5 watcher thread must
    // be done with the session before it goes.
    if (link->version < lowestPeerVersion) {
        ending = 1;
        watcherEnded.wait(gtimeout::forever);
    }
    // Its sender may still be telling of a failure, which names the peer: it ends before
    // anything of the session goes.
    if (socketLink)
        socketLink->stopOutbox();
    linkSessions().remove(*this);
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

void glinkSession::stopReading()
{
    if (socketLink)
        socketLink->socket.shutdownReading();
}

void glinkSession::boundReads(int32_t milliseconds)
{
    if (socketLink)
        socketLink->socket.setReceiveTimeout(milliseconds);
}

void glinkSession::answerDue(int32_t milliseconds)
{
    if (!socketLink)
        return;
    if (milliseconds > 0)
        linkDeadlines().arm(socketLink->socket, static_cast<uint32_t>(milliseconds));
    else
        linkDeadlines().disarm(socketLink->socket);
}

handshakeBounds glinkSession::openingBounds()
{
    handshakeBounds bounds;
    bounds.answer = linkServerLimits().openingMs;
    return bounds;
}

uint8_t glinkSession::readByteWhileTasksRun()
{
    for (;;) {
        try {
            return stream().readByte();
        } catch (fsocketError e) {
            // Nothing was read: the next read starts at the same byte.
            if (e != fsocketError::timedOut || taskCounter == 0)
                throw;
        }
    }
}

size_t glinkSession::heldBufferBytes()
{
    if (!socketLink)
        return 0;
    gmutexLock hold(lock());
    gsocketOutbox* outbox = socketLink->outbox();
    return socketLink->messageHeld() + (outbox ? outbox->heldBytes() : 0);
}

bool glinkSession::awaitRoom()
{
    gsocketOutbox* outbox = socketLink ? socketLink->outbox() : nullptr;
    return !outbox || outbox->awaitRoom();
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

void glinkSession::send(sclLinkRequest& request, int32_t number)
{
    taskLinkRequest told(request, number);
    told.send(*this);
}

void glinkSession::countTask()
{
    gmutexLock hold(lock());
    ++taskCounter;
}

void glinkSession::taskEnded()
{
    gmutexLock hold(lock());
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

void glinkSession::openingEnded()
{
    // Other producers reach the session from now on, some under its lock.
    if (socketLink && socketLink->outbox())
        socketLink->outbox()->makePatient(std::thread::id());
}

bool glinkSession::startOutbox()
{
    if (!socketLink)
        return true;
    return socketLink->startOutbox(linkServerLimits().outbox, [this](gsocketOutbox::failure why) {
        // A peer that closed is an ordinary end; one that stopped reading is journaled, a
        // served viewer as its session ends.
        if (why == gsocketOutbox::failure::lost)
            return;
        stoppedReading = true;
        if (!servingViewer.load())
            journalPeerRefusal(peer, peerLine::notReading, notReadingLine(peerAddress()), plogKind::fault);
    });
}

void glinkSession::journalViewerEnd(fsocketError failure)
{
    if (!servingViewer.load())
        return;
    const gstr address = peerAddress();
    if (stoppedReading.load())
        journalPeerRefusal(peer, peerLine::notReading, notReadingLine(address), plogKind::fault);
    else if (failure == fsocketError::timedOut)
        journalPeerRefusal(peer, peerLine::silent,
                           fillText(viewerSilentText, address, numberText((linkServerLimits().idleMs + 999) / 1000)),
                           plogKind::fault);
    else if (failure == fsocketError::badData)
        journalPeerRefusal(peer, peerLine::badMessage, fillText(viewerBadMessageText, address), plogKind::fault);
    else if (failure == fsocketError::linkEnded && refusedSignOnCount() > 0)
        journalPeerRefusal(peer, peerLine::refusedSignOns,
                           fillText(viewerRefusedSignOnsText, address, numberText(refusedSignOnCount())), plogKind::fault);
    else if (linkSessions().wasCut(*this))
        journalPeerRefusal(peer, peerLine::placeGiven, fillText(viewerPlaceGivenText, address), plogKind::fault);
    // Else its own close, or the server's stop.
}

void glinkSession::receiveFirstMessage()
{
    if (!startOutbox())
        return;
    // The opening sends the station image: this thread alone writes until it ends.
    if (socketLink)
        socketLink->outbox()->makePatient(std::this_thread::get_id());
    linkKind kind;
    try {
        // A peer that connects and says nothing must not hold a session for ever.
        boundReads(linkServerLimits().kindByteMs);
        kind = readLinkKind(stream());
        boundReads(0);
    } catch (fsocketError) {
        return;
    }
    const bool viewer = kind == linkKind::olderViewer || kind == linkKind::viewer;
    try {
        switch (kind) {
        case linkKind::olderViewer:
        case linkKind::viewer: serveViewer(kind); break;
        case linkKind::remoteCommand: serveRemoteCommand(); break;
        case linkKind::singleRequest: serveRemoteRequests(false); break;
        case linkKind::persistentRequests: serveRemoteRequests(true); break;
        case linkKind::remoteValues: serveRemoteValues(); break;
        }
    } catch (fsocketError failure) {
        if (viewer) {
            signOff(this, nullptr);
            journalViewerEnd(failure);
        }
    }
    // The last words (a refusal, a reply) leave before the session ends; a peer that does not
    // read them holds only this thread, and only for the bound.
    if (socketLink && socketLink->outbox())
        socketLink->outbox()->waitUntilSent(gtimeout(static_cast<uint32_t>(linkServerLimits().lastWordsMs)));
    if (kind == linkKind::singleRequest || kind == linkKind::persistentRequests)
        pause(closingPauseMs);
    journalPeerConnectionEnded(peer);
}

bool glinkSession::mayOpen(bool asksSignOn)
{
    if (!onProbation || asksSignOn)
        return true;
    journalNoPlace();
    return false;
}

bool glinkSession::keepsItsPlace()
{
    if (!onProbation || !isAnonymous())
        return true;
    journalNoPlace();
    return false;
}

void glinkSession::journalNoPlace()
{
    // A follower refused tries again every second for as long as the places are taken.
    gstr line("");
    line.appendFormat(gstr(utf8ToCp1252("Connexion de ^1 fermée\u00a0: les places sans identification sont prises").c_str()),
                      peerAddress());
    journalPeerRefusal(peer, peerLine::noPlace, line, plogKind::ordinary);
}

std::vector<unsigned char> glinkSession::heartbeatBytes()
{
    gmemoryStream bytes;
    bytes.writeByte(linkCode::programEnded);
    bytes.writeInt32(gremoteStation::heartbeatNumber);
    bytes.flush();
    return std::vector<unsigned char>(bytes.bytes(), bytes.bytes() + bytes.size());
}

void glinkSession::serveViewer(linkKind kind)
{
    if (!AllowConnect.load())
        return;
    if (!mayOpen(kind == linkKind::viewer && ConnectAuthentication.load()))
        return;
    if (answerViewerHandshake(*this, kind, openingBounds()) == handshakeEnd::closed)
        return;
    openingEnded();
    if (!keepsItsPlace())
        return;
    linkSessions().list(*this, glinkSessionRegistry::kind::viewer);
    servingViewer = true;
    logOnlyAlarms = readLogOnlyAlarms(*this);
    {
        gmutexLock hold(lock());
        if (!endedByServerStop)
            state = loggedOn;
    }
    if (!logOnlyAlarms.load())
        sendDisabledDeviceEntries(*this);
    sendAllRegisters(*this, 1, logOnlyAlarms.load());
    {
        gmutexLock hold(lock());
        stream().flush();
    }
    const glinkServerLimits& limits = linkServerLimits();
    if (socketLink && limits.heartbeatMs > 0)
        if (gsocketOutbox* outbox = socketLink->outbox())
            outbox->setHeartbeat(heartbeatBytes(), static_cast<uint32_t>(limits.heartbeatMs));
    boundReads(limits.idleMs);
    serveRequests(requestMode::viewer);
}

void glinkSession::serveRemoteCommand()
{
    if (!AllowConnect.load())
        return;
    if (!AllowRtsRequests.load()) {
        journalPeerRefusal(peer, peerLine::commandsRefused, fillText(commandRefusedText, peerAddress()), plogKind::ordinary);
        return;
    }
    const versionSignOn signOn = AuthenticateAllKinds.load() ? versionSignOn::demanded : versionSignOn::none;
    if (!mayOpen(signOn == versionSignOn::demanded))
        return;
    if (answerVersionHandshake(*this, signOn, openingBounds()) == handshakeEnd::closed)
        return;
    openingEnded();
    if (!keepsItsPlace())
        return;
    if (!startRemoteCommand())
        return;
    serveRequests(requestMode::remoteCommand);
}

bool glinkSession::startRemoteCommand()
{
    gbyteStream& in = stream();
    // The call is owed at once, as the opening was; once the command runs, the peer speaks only
    // when asked, and is silent for as long as the task runs.
    const int32_t openingMs = linkServerLimits().openingMs;
    boundReads(handshakeBounds{}.anyOtherRead);
    answerDue(openingMs);
    const int32_t number = in.readInt32();
    gstr name;
    name.readFrom(in, gbadData::throws);
    answerDue(0);
    gprogramDefinition* program = programTable.findElement(name);
    // Where every kind signs on, the peer signed on as it connected: its user runs what it
    // could run from a screen. The refusal reads as an unknown program, as older peers know it.
    const bool belowLevel = program && AuthenticateAllKinds.load() &&
                            !linkPeerMayRun(signedOnInHandshake.load(), isYes(program->showAlways), accountLevel(userName));
    post(anyState, [&](gbyteStream& out) { out.writeByte(program && !belowLevel ? 1 : 0); });
    if (!program) {
        journalRefusedCall(requestUnknownText, peerLine::unknownProgram, name, *this);
        return false;
    }
    if (belowLevel) {
        journalRefusedCall(requestBelowLevelText, peerLine::belowLevel, name, *this);
        return false;
    }
    answerDue(openingMs);
    gargumentList call;
    call.readFrom(in, argumentLimit);
    gstr callerName;
    callerName.readFrom(in, gbadData::throws);
    const int32_t userInteraction = in.readByte() != 0 ? 1 : 0;
    answerDue(0);
    boundReads(linkServerLimits().idleMs);
    {
        // From here the task's messages go out, and a stop of the server leaves them be: the
        // command's peer is no viewer.
        gmutexLock hold(lock());
        state = loggedOn;
    }
    if (!sclThreadTask::mayStart()) {
        journalRefusedCall(requestRefusedText, peerLine::requestRefused, name, *this);
        return true;
    }
    // Built before it is counted: a task that could not be built would hold the session for ever.
    auto* task = new sclRemoteProgramTask(*program, &call.arguments, *this, number, callerName, userInteraction);
    countTask();
    journalStartedCall(commandStartedText, name, *this);
    sclThreadTask::start(task);
    return true;
}

void glinkSession::serveRemoteRequests(bool several)
{
    // A request carries no sign-on: one past the anonymous share is never served.
    if (!mayOpen(false))
        return;
    openingEnded();
    // The session writes its replies from now on, on this thread and the tasks'.
    state = loggedOn;
    boundReads(handshakeBounds{}.anyOtherRead);
    if (!several) {
        stream().version = oneRtsRequestMark;
        handleRtsRequest();
        taskCounter.waitForZero(gtimeout::forever);
        return;
    }
    watcherEnded.reset();
    gthread watcher;
    if (!watcher.start([](void* s) { watchRtsConnection(*static_cast<glinkSession*>(s)); }, this)) {
        watcherEnded.set();
        journalRefusedThread(threadUse::rtsRequests, peerAddress());
        return;
    }
    threadStarted(threadUse::rtsRequests, peerAddress());
    stream().version = severalRtsRequestsMark;
    const glinkServerLimits& limits = linkServerLimits();
    try {
        for (bool first = true; sclThreadTask::mayStart(); first = false) {
            if (!first) {
                // Between requests the peer may be silent as long as a viewer, or as long as
                // its requests run; once it begins one, it owes it whole at once.
                boundReads(limits.idleMs);
                readByteWhileTasksRun();
                boundReads(handshakeBounds{}.anyOtherRead);
                answerDue(limits.openingMs);
            }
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
    // The values are what a viewer gets: a peer signs on for them where a viewer must.
    const versionSignOn signOn = ConnectAuthentication.load() ? versionSignOn::demanded : versionSignOn::none;
    if (!mayOpen(signOn == versionSignOn::demanded))
        return;
    if (answerVersionHandshake(*this, signOn, openingBounds()) == handshakeEnd::closed)
        return;
    openingEnded();
    if (!keepsItsPlace())
        return;
    linkSessions().list(*this, glinkSessionRegistry::kind::remoteValues);
    boundReads(linkServerLimits().idleMs);
    // The watch list follows the opening at once.
    answerDue(linkServerLimits().openingMs);
    serveValueWatch();
}

namespace {

// A refusal of the session's thread: the reply, then the done marker where the connection takes
// one. A failed write ends the session.
void refuseRequest(glinkSession& session, int32_t number, rtsReplyStatus status, const gstr& text)
{
    gmutexLock hold(session.lock());
    sendRemoteCommandReply(session, status, number, text);
    sendRtsRequestDone(session, number);
}

}

void glinkSession::handleRtsRequest()
{
    gbyteStream& in = stream();
    const int32_t number = in.readInt32();
    gstr name;
    if (!name.readFrom(in, gbadData::returnsFalse)) {
        gstr unknown;
        unknown.loadString(unknownNameText);
        journalRefusedCall(requestMalformedText, peerLine::malformedRequest, unknown, *this);
        refuseRequest(*this, number, rtsReplyStatus::malformed, fillText(malformedText, unknown));
        throw fsocketError::badData;
    }
    // The count and the parameters are read before any answer, so that those of a refused
    // request are never taken for the next request.
    const int32_t count = in.readInt32();
    std::vector<gstr> parameters;
    bool wellFormed = count >= 0 && count <= parameterLimit;
    if (wellFormed)
        parameters.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; wellFormed && i < count; ++i) {
        gstr parameter;
        wellFormed = parameter.readFrom(in, gbadData::returnsFalse);
        parameters.push_back(std::move(parameter));
    }
    answerDue(0);
    if (!wellFormed) {
        journalRefusedCall(requestMalformedText, peerLine::malformedRequest, name, *this);
        refuseRequest(*this, number, rtsReplyStatus::malformed, fillText(malformedText, name));
        throw fsocketError::badData;
    }
    // A request carries no sign-on: where every connection must sign on, none is served.
    if (!AllowRtsRequests.load() || AuthenticateAllKinds.load()) {
        journalRefusedCall(requestRefusedText, peerLine::requestRefused, name, *this);
        refuseRequest(*this, number, rtsReplyStatus::notGranted, fillText(notGrantedText, name));
        return;
    }
    gprogramDefinition* program = programTable.findElement(name);
    if (!program) {
        journalRefusedCall(requestUnknownText, peerLine::unknownProgram, name, *this);
        refuseRequest(*this, number, rtsReplyStatus::unknownProgram, fillText(unknownProgramText, name));
        return;
    }
    if (!sclThreadTask::mayStart()) {
        journalRefusedCall(requestRefusedText, peerLine::requestRefused, name, *this);
        return;
    }
    countTask();
    journalStartedCall(requestStartedText, name, *this);
    sclThreadTask::start(new sclRemoteCommandTask(*program, *this, number, std::move(parameters)));
}
