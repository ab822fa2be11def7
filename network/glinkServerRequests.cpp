// What a linked computer asks of this console once its connection is open: a viewer's
// requests (sign-on, sign-off, a screen program, an acknowledge), the answers a peer gives to
// the questions of the tasks run for it, the keep-alive byte, and a remote-value peer's watch
// list. Every answer is written and flushed under the connection's lock, as the tasks' messages
// are; anything the peer gets wrong is fsocketError::badData, which ends the session.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "base/fsocketError.h"
#include "base/gdigest.h"
#include "base/glinkCode.h"
#include "definition/gsignOnState.h"
#include "network/glinkRequest.h"
#include "network/glinkSession.h"
#include "network/gnetworkSecurity.h"
#include "network/gsignOn.h"
#include "network/guser.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gacknowledgeScreenRequest.h"
#include "screens/gscreen.h"
#include "screens/gscreenControls.h"
#include "screens/gscreenTable.h"
#include "script/sclRemoteProgramTask.h"
#include "script/sclThreadTask.h"

namespace {

// From these versions on, a peer signs on with digests and names program entries by an int32.
constexpr int32_t digestSignOnVersion = 511;
constexpr int32_t entryNumberVersion = 514;
constexpr int textFromComputer = 60328; // "^1 (à partir de l'ordinateur ^2)"

// A program entry number as older peers send it: a string of exactly its four bytes, low first.
int32_t readEntryNumber(gbyteStream& stream)
{
    if (stream.version >= entryNumberVersion)
        return stream.readInt32();
    gstr text;
    text.readFrom(stream, gbadData::throws);
    if (text.length != 4)
        throw fsocketError::badData;
    const auto* b = reinterpret_cast<const uint8_t*>(text.data);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// What a code 22 names: the entry's program and arguments, found under the entries' mutex.
struct screenProgram {
    sclSource* program = nullptr;
    const gptrArray<gargument>* arguments = nullptr;
    bool openToAll = false;
    bool defined = false;
};

screenProgram findScreenProgram(int32_t number)
{
    gqueue& entries = screenProgramEntries();
    gmutexLock hold(entries.mutex);
    gnumberedQueueObject* entry = entries.findNumbered(number);
    if (!entry)
        throw fsocketError::badData;
    auto* control = entry->get<gscreenControlProgram>();
    screenProgram found;
    found.program = control->call.program;
    found.arguments = &control->call.arguments;
    found.openToAll = control->isOpenToAll();
    found.defined = control->call.namesDefinedProgram();
    return found;
}

bool isAnswerCode(uint8_t code)
{
    switch (code) {
    case linkCode::olderMessage:
    case linkCode::yesNoQuestion:
    case linkCode::okCancelQuestion:
    case linkCode::textInput:
    case linkCode::informationMessage:
    case linkCode::plainMessage:
    case linkCode::stopMessage:
    case linkCode::dialogUpdate: return true;
    default: return false;
    }
}

void answerChallenge(glinkSession& session)
{
    session.readUser();
    const uint32_t word = challengeWordFor(session.user());
    session.post(glinkConnection::anyLiveState, [&](gbyteStream& out) {
        out.writeByte(linkCode::signOnChallenge);
        out.writeUInt32(userSalt());
        out.writeUInt32(word);
    });
}

void serveSignOn(glinkSession& session, bool force)
{
    gbyteStream& link = session.stream();
    uint8_t digest[guser::digestSize];
    if (link.version >= digestSignOnVersion) {
        // A plain sign-on names the user its challenge named; a forced one repeats the name.
        if (force)
            session.readUser();
        link.readRaw(digest, guser::digestSize);
    } else {
        session.readUser();
        gstr secret;
        secret.readFrom(link, gbadData::throws);
        if (force) {
            // Its first 20 bytes, completed with zeros (a null string has none).
            std::memset(digest, 0, sizeof digest);
            if (secret.length > 0)
                std::memcpy(digest, secret.data, std::min<size_t>(secret.length, sizeof digest));
        } else if (clearTextSignOnAllowed()) {
            digestWithWords(userSalt(), challengeWordFor(session.user()), secret.data, secret.length, digest);
        } else {
            // A password that crossed the network in clear is refused unseen, and counted as
            // any other refusal, so that it buys no more guesses.
            std::memset(digest, 0xff, sizeof digest);
        }
        if (secret.length > 0)
            secureWipe(secret.data, static_cast<size_t>(secret.length));
    }
    const sessionSignOnResult result = signOnFromSession(session.user(), digest, session, force);
    secureWipe(digest, sizeof digest);
    if (result == sessionSignOnResult::refused && session.countRefusedSignOn() >= handshakeBounds{}.refusals)
        throw fsocketError::linkEnded;
}

void runScreenProgram(glinkSession& session)
{
    gbyteStream& link = session.stream();
    const int32_t number = link.readInt32();
    const screenProgram entry = findScreenProgram(readEntryNumber(link));
    // A peer runs nothing without a sign-on: its handshake's or the current one. A program
    // without SHOW_ALWAYS also asks that the current sign-on be this session's at CONTROL.
    const int32_t level = signOnLevelOf(session);
    const bool signedOn = session.signedOnInOpening() || level > 0;
    const bool allowed = entry.defined && linkPeerMayRun(signedOn, entry.openToAll, level);
    if (!allowed) {
        session.post(glinkConnection::anyLiveState, [&](gbyteStream& out) {
            out.writeByte(linkCode::programRefused);
            out.writeInt32(number);
        });
        return;
    }
    // While tasks may not start (the station closes) nothing starts and nothing is answered.
    if (!sclThreadTask::mayStart())
        return;
    session.countTask();
    sclThreadTask::start(new sclRemoteProgramTask(*entry.program, entry.arguments, session, number, gstr(), 1));
}

void acknowledgeScreen(glinkSession& session)
{
    gstr name;
    name.readFrom(session.stream(), gbadData::throws);
    gscreen* screen = screenTable.findElement(name);
    if (!screen)
        throw fsocketError::badData;
    if (signOnLevelOf(session) < localSecurityLevels().levels[actionAcknowledge].load())
        return;
    // The journal names who acknowledged, and from which computer.
    const gstr user = signOnNameOf(session);
    gstr who;
    if (!user.isEmpty())
        who.appendFormat(gstr::loaded(textFromComputer), user, session.peerName());
    (new gacknowledgeScreenRequest(*screen, who))->queue(grequestWait::senderGoesOn);
}

}

void glinkSession::serveRequests(requestMode mode)
{
    const bool viewer = mode == requestMode::viewer;
    gbyteStream& in = stream();
    try {
        for (;;) {
            // A viewer's keep-alive comes every second; a remote command's peer speaks only
            // when its task asks.
            const uint8_t code = viewer ? in.readByte() : readByteWhileTasksRun();
            if (code == linkCode::keepAlive)
                continue;
            if (isAnswerCode(code) ||
                (!viewer && (code == linkCode::readCallerVariable || code == linkCode::setCallerVariable))) {
                completeLinkRequest(pending, in);
                continue;
            }
            if (!viewer)
                throw fsocketError::badData;
            switch (code) {
            case linkCode::signOnChallenge: answerChallenge(*this); break;
            case linkCode::signOn:
            case linkCode::forcedSignOn: serveSignOn(*this, code == linkCode::forcedSignOn); break;
            case linkCode::signOff: signOff(this, nullptr); break;
            case linkCode::runProgram: runScreenProgram(*this); break;
            case linkCode::acknowledgeScreen: acknowledgeScreen(*this); break;
            default: throw fsocketError::badData;
            }
        }
    } catch (fsocketError) {
        // A viewer's sign-on does not outlive its connection.
        if (viewer)
            signOff(this, nullptr);
        throw;
    }
}

void glinkSession::serveValueWatch()
{
    gbyteStream& link = stream();
    // One watch per register, so that a list that names one register many times grows nothing.
    std::unordered_set<gregister*> taken;
    for (;;) {
        const uint8_t kind = link.readByte();
        if (kind == watchListEnd) {
            answerDue(0);
            break;
        }
        gstr name;
        name.readFrom(link, gbadData::throws);
        const auto wanted = static_cast<gregisterKind>(kind);
        int32_t checkNumber = 0;
        if (wanted == gregisterKind::analog)
            checkNumber = link.readInt32();
        gregister* reg = gregisterTable.findElement(name);
        // Registers that stay on this computer are never sent, watched or not.
        if (!reg || !reg->supplement || reg->supplement->kind() != wanted || !reg->isLinked() || taken.count(reg))
            continue;
        if (wanted == gregisterKind::analog && reg->getAnalogSupplement()->elementCount != checkNumber)
            continue;
        taken.insert(reg);
        glinkValueWatch watch{reg, std::make_unique<gregisterSubscription>(*this)};
        {
            gmutexLock hold(reg->subscribers.mutex);
            watch.entry->link.queue(reg->subscribers);
        }
        watchList.push_back(std::move(watch));
    }
    {
        // The current states go out before any change: a change waits for the connection's lock.
        gmutexLock hold(lock());
        if (!endedByServerStop) {
            state = following;
            post(following, [&](gbyteStream& out) {
                for (auto watch = watchList.rbegin(); watch != watchList.rend(); ++watch)
                    watch->watched->writeSubscriberMessage(out);
            });
        }
    }
    for (;;)
        if (link.readByte() != linkCode::keepAlive)
            throw fsocketError::badData;
}
