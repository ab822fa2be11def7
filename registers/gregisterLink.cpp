// The register on the computer link: its record of the station image, its messages to the
// linked computers (broadcast, to subscribers, all at log-on) and what a mirror register does
// with the messages of the computer it mirrors.
//
// Senders run on the request-queue thread and on the server's session threads; receivers on
// the link client's thread, which changes the mirror's fields directly and hands followers'
// updates to the request-queue thread.
#include "registers/gregister.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "base/gbyteStream.h"
#include "base/gdateTime.h"
#include "base/gsettings.h"
#include "base/gstrArena.h"
#include "base/grequest.h"
#include "base/plog.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationAlarms.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "registers/gregisterFollower.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterLinkSession.h"
#include "registers/gregisterNeighbours.h"
#include "registers/gregisterSupplement.h"
#include "registers/gregisterTable.h"
#include "registers/grequestPropagateState.h"
#include "registers/gsoundEvents.h"

namespace {
// Peer versions from which the formats grew.
constexpr int32_t retriggerVersion = 509;
constexpr int32_t maskByteVersion = 518;
constexpr int32_t hiddenVersion = 519;
constexpr int32_t errorWithAutoMaskVersion = 520;
constexpr int acknowledgedAlarmText = 60410;

std::atomic<gregisterLinkSessions*> installedSessions{nullptr};

void writeFlag(gbyteStream& stream, bool flag) { stream.writeByte(flag ? 1 : 0); }

gdatabaseTableType* typeOfKind(uint8_t kind)
{
    switch (static_cast<gregisterKind>(kind)) {
    case gregisterKind::bistate: return &bistateRegisterType;
    case gregisterKind::digital: return &digitalRegisterType;
    case gregisterKind::analog: return &analogRegisterType;
    case gregisterKind::string: return &stringRegisterType;
    }
    throw fsocketError::badData;
}

// A record or message that ends inside is malformed, whatever the medium says about its end.
template <typename body>
decltype(auto) malformedIfCut(body&& run)
{
    try {
        return run();
    } catch (fsocketError e) {
        if (e == fsocketError::endOfFile)
            throw fsocketError::badData;
        throw;
    }
}

// One message of a register to many sessions: written once for each protocol version among
// them (nearly always one) and the same bytes posted to every session of that version. The
// bytes are written on the posting thread, which alone changes the register's fields that
// they carry, so each session gets what it would have written itself.
class sharedMessage {
public:
    // A message made on this thread while another still goes out to its sessions writes bytes
    // of its own: the scratch holds the outer one's for its remaining sessions.
    sharedMessage() : bytes(scratchInUse() ? own.emplace() : scratch()) { scratchInUse() = true; }
    ~sharedMessage()
    {
        if (!own)
            scratchInUse() = false;
    }
    sharedMessage(const sharedMessage&) = delete;
    sharedMessage& operator=(const sharedMessage&) = delete;

    template <typename writer>
    void postTo(gregisterLinkSession& session, int32_t wantedState, const writer& write)
    {
        const int32_t version = session.stream().version;
        if (!written || bytes.version != version) {
            bytes.setBytes(nullptr, 0);
            bytes.version = version;
            write(bytes);
            bytes.flush();
            written = true;
        }
        session.postBytes(wantedState, bytes.bytes(), bytes.size());
    }

private:
    // One a thread, kept between messages so that a change allocates nothing.
    static gmemoryStream& scratch()
    {
        thread_local gmemoryStream shared;
        return shared;
    }
    static bool& scratchInUse()
    {
        thread_local bool inUse = false;
        return inUse;
    }
    std::optional<gmemoryStream> own;
    gmemoryStream& bytes;
    bool written = false;
};

// The followers are attached and let go under remoteLinksMutex, by this thread and by the
// user-interface thread: they are read under it too.
void queueFollowersUpdate(gregister& reg, int32_t value)
{
    auto request = std::make_unique<grequestPropagateState>(reg, value);
    if (addListToRequest(*request, reg) == 0)
        return;
    request.release()->queue(grequestWait::senderGoesOn);
}
}

struct gregister::stateBytes {
    int32_t error, state, latch, acknowledged;
};

gregisterLinkSessions* gregisterLinkSessions::current() { return installedSessions.load(); }
gregisterLinkSessions* gregisterLinkSessions::install(gregisterLinkSessions* sessions)
{
    return installedSessions.exchange(sessions);
}

bool gregister::isLinked() const { return !isYes(local) && supplement; }

// ---- the station image ----

void gregister::prefetchRecord() const
{
    __builtin_prefetch(&name);
    __builtin_prefetch(&title);
    __builtin_prefetch(&dataMutex);
    __builtin_prefetch(&local);
    __builtin_prefetch(&retrigger);
}

void gregister::prefetchSupplement() const { __builtin_prefetch(supplement.get()); }

void gregister::write(gbyteStream& stream)
{
    if (!isLinked())
        return;
    const int32_t kind = stream.version < retriggerVersion ? oldRecordKind : recordKind;
    stream.writeByte(static_cast<uint8_t>(kind));
    name.writeTo(stream);
    // Copied, then written: the opening's stream may wait for its peer as it goes.
    gstr shownTitle;
    {
        gmutexLock lock(dataMutex);
        shownTitle = title;
    }
    shownTitle.writeTo(stream);
    stream.writeByte(static_cast<uint8_t>(level));
    writeFlag(stream, latch != 0);
    writeFlag(stream, autoMaskAllowed != gyesNo::no);
    if (stream.version >= maskByteVersion)
        writeFlag(stream, maskAllowed != gyesNo::no);
    if (kind == recordKind)
        writeFlag(stream, retrigger != 0);
    supplement->writeImage(stream);
}

void gregister::read(gbyteStream& stream, int32_t kind)
{
    if (kind != oldRecordKind && kind != recordKind)
        throw fsocketError::badData;
    gstr newTitle;
    readIntoArenaInUse(newTitle, stream, gbadData::throws);
    const uint8_t newLevel = stream.readByte();
    if (newLevel < levelNone || newLevel > levelAlarm)
        throw fsocketError::badData;
    const uint8_t latching = stream.readByte();
    const uint8_t autoMask = stream.readByte();
    const gyesNo mask = stream.version >= maskByteVersion ? yesNoOf(stream.readByte() != 0) : maskAllowed;
    const int32_t newRetrigger = kind == recordKind ? (stream.readByte() ? 1 : 0) : retrigger;
    gdatabaseTableType* type = typeOfKind(stream.readByte());
    if (registerClass && registerClass != type)
        throw fsocketError::badData; // a mirror made before as another kind
    if (!registerClass) {
        setClass(type);
        if (!supplement) {
            // A kind whose supplement this console cannot build yet: its part cannot be read.
            registerClass = nullptr;
            throw fsocketError::badData;
        }
    }
    {
        gmutexLock lock(dataMutex);
        // Kept in the station's arena while its image is read: the title shows it there.
        title.takeOver(newTitle);
    }
    level = static_cast<alarmLevel>(newLevel);
    latch = latching ? 1 : 0;
    autoMaskAllowed = yesNoOf(autoMask != 0);
    maskAllowed = mask;
    retrigger = newRetrigger;
    local = gyesNo::no;
    supplement->readImage(stream);
}

gregister& readRegisterRecord(gremoteStation& station, gbyteStream& stream, int32_t kind)
{
    return malformedIfCut([&]() -> gregister& {
        gstr registerName;
        registerName.readFrom(stream, gbadData::throws);
        gregister* reg = station.withTables([&](gremoteStation::tables& tables) {
            int32_t undefined = 0;
            return tables.registers.crossReferenceElement(registerName, undefined);
        });
        reg->station = &station;
        reg->read(stream, kind);
        return *reg;
    });
}

// ---- messages to the linked computers ----

void gregister::writeStateBytes(gbyteStream& stream)
{
    writeFlag(stream, error != 0);
    writeFlag(stream, state != 0);
    stream.writeByte(static_cast<uint8_t>(latch));
    writeFlag(stream, acknowledged != 0);
}

void gregister::writeState(gbyteStream& stream)
{
    stream.writeByte(linkCode::registerValue);
    name.writeTo(stream);
    supplement->writeLinkValue(stream);
    writeStateBytes(stream);
}

void gregister::writeFullState(gbyteStream& stream)
{
    stream.writeByte(linkCode::registerFullState);
    name.writeTo(stream);
    writeFlag(stream, operatorMasked != 0);
    if (stream.version >= hiddenVersion)
        writeFlag(stream, isYes(hidden));
    writeFlag(stream, autoMasked || interruptMasked);
    supplement->writeLinkState(stream);
    writeStateBytes(stream);
}

void gregister::writeChange(gbyteStream& stream, int32_t code)
{
    switch (code) {
    case linkCode::registerValue: writeState(stream); return;
    case linkCode::registerFullState: writeFullState(stream); return;
    default: break;
    }
    stream.writeByte(static_cast<uint8_t>(code));
    name.writeTo(stream);
    switch (code) {
    case linkCode::registerAcknowledgement: writeStateBytes(stream); break;
    case linkCode::registerError: writeFlag(stream, error != 0); break;
    case linkCode::operatorMask: writeFlag(stream, operatorMasked != 0); break;
    case linkCode::automaticMask: {
        const bool masked = autoMasked || interruptMasked;
        writeFlag(stream, masked);
        if (stream.version >= errorWithAutoMaskVersion) {
            writeFlag(stream, error != 0);
        } else if (!masked && !error) {
            // An older peer puts its mirror in error on message 10; this takes it out again.
            stream.writeByte(linkCode::registerError);
            name.writeTo(stream);
            writeFlag(stream, false);
        }
        break;
    }
    case linkCode::displayName: {
        gstr shownName;
        {
            gmutexLock lock(dataMutex);
            shownName = nameOverride.isNull() ? title : nameOverride;
        }
        shownName.writeTo(stream);
        break;
    }
    case linkCode::registerHidden: writeFlag(stream, isYes(hidden)); break;
    default: supplement->transmitState(stream, code); break;
    }
}

void gregister::broadcastChange(int32_t code, int32_t lowestVersion)
{
    if (!isOfLocalStation() || !isLinked())
        return;
    gregisterLinkSessions* sessions = gregisterLinkSessions::current();
    if (!sessions)
        return;
    sharedMessage message;
    sessions->forEachSession([&](gregisterLinkSession& session) {
        if (session.stream().version < lowestVersion)
            return;
        message.postTo(session, gregisterLinkSession::loggedOn, [&](gbyteStream& stream) { writeChange(stream, code); });
    });
}

void gregister::notifySubscribers()
{
    if (!isLinked())
        return;
    sharedMessage message;
    gmutexLock lock(subscribers.mutex);
    for (gqueueObject* entry = subscribers.oldest; entry; entry = entry->newer)
        message.postTo(entry->get<gregisterSubscription>()->session, gregisterLinkSession::following,
                       [&](gbyteStream& stream) { writeSubscriberMessage(stream); });
}

void gregister::writeSubscriberMessage(gbyteStream& stream)
{
    const int32_t code = isMasked() ? linkCode::operatorMask : error ? linkCode::registerError : linkCode::registerValue;
    stream.writeByte(static_cast<uint8_t>(code));
    name.writeTo(stream);
    if (code == linkCode::registerValue)
        supplement->writeRemoteValue(stream);
}

bool sendAllRegisters(gregisterLinkSession& session, int32_t withJournal, int32_t alarmsOnly)
{
    jhashIterator it(gregisterTable);
    jhashKeyedObject* element = nullptr;
    while (it.get(element)) {
        gregister& reg = *jhashTypedTable<gregister>::elementOf(element);
        if (!reg.isLinked())
            continue;
        // Hundreds of thousands of registers are megabytes: they go as the peer takes them.
        if (!session.awaitRoom())
            return false;
        bool sent = session.post(gregisterLinkSession::loggedOn, [&](gbyteStream& stream) {
            reg.writeFullState(stream);
            if (!withJournal || (alarmsOnly && !(reg.level >= gregister::levelAlarm && reg.isActive())))
                return;
            const plogWindow window = reg.journalWindow();
            gstr text;
            plogKind kind = plogKind::ordinary;
            if (reg.isMasked()) {
                // Only the operator's mask is journaled here; one that its disabled device or an
                // interrupt set has no line of its own, and must not read as the operator's.
                if (reg.operatorMasked) {
                    reg.getMaskLogString(text, 1);
                    if (text.length > 0)
                        plog::sendEntry(stream, gdateTime::fromFileTimeOrNow(reg.maskSince), text, plogKind::ordinary, window);
                }
            } else if (!reg.error) {
                reg.supplement->getValueLogText(text, kind);
                if (text.length > 0)
                    plog::sendEntry(stream, gdateTime::fromFileTimeOrNow(reg.valueSince), text, kind, window);
                reg.getOnOffLogString(text, kind, -1);
                // An alarm acknowledged already reads as such: the follower was not there to
                // hear its acknowledgement.
                if (text.length > 0 && kind == plogKind::alarmEntered && reg.state && reg.acknowledged) {
                    gstr acknowledged("");
                    acknowledged.appendFormat(gstr::loaded(acknowledgedAlarmText), text);
                    text = acknowledged;
                    kind = plogKind::acknowledged;
                }
                if (text.length > 0)
                    plog::sendEntry(stream, gdateTime::fromFileTimeOrNow(reg.stateSince), text, kind, window);
            }
        });
        if (!sent)
            return false;
    }
    return true;
}

// ---- a mirror's readers ----

gregister::stateBytes gregister::readValidStateBytes(gbyteStream& stream)
{
    stateBytes b{};
    b.error = stream.readFlag();
    b.state = stream.readFlag();
    b.latch = stream.readByte();
    if (b.latch > 2)
        throw fsocketError::badData;
    b.acknowledged = stream.readFlag();
    return b;
}

void gregister::refreshMirrorIndicators() { setIndicatorsBlinking(isUnacknowledgedAlarm() ? 1 : 0, level >= levelAlarm); }

void gregister::applyStateBytes(const stateBytes& b, int32_t oldActive, int32_t oldUnacknowledged)
{
    error = b.error;
    state = b.state;
    latch = b.latch;
    acknowledged = b.acknowledged;
    if (level >= levelAlarm)
        updateCounters(oldActive, oldUnacknowledged);
    queueFollowersUpdate(*this, oldUnacknowledged ? 0 : 1);
    refreshMirrorIndicators();
    if (level >= levelAlarm && !oldUnacknowledged && isUnacknowledgedAlarm()) {
        alarmSoundFlag = 1;
        if (readSetting(setting(gsettingPlace::profile, "ActivateOnAlarm")) != 0)
            if (gconsoleActivation* activation = gconsoleActivation::current())
                activation->activateConsole();
    }
}

void gregister::readStateBytes(gbyteStream& stream)
{
    const int32_t oldActive = isActive() ? 1 : 0;
    const int32_t oldUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    applyStateBytes(readValidStateBytes(stream), oldActive, oldUnacknowledged);
}

void gregister::readState(gbyteStream& stream)
{
    if (!supplement)
        throw fsocketError::badData;
    supplement->readLinkValue(stream);
    readStateBytes(stream);
}

void gregister::readFullState(gbyteStream& stream)
{
    if (!supplement)
        throw fsocketError::badData;
    // The counters compare with the state before the whole message, masks included.
    const int32_t oldActive = isActive() ? 1 : 0;
    const int32_t oldUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    const int32_t newOperatorMasked = stream.readFlag();
    const int32_t newHidden = stream.version >= hiddenVersion ? stream.readFlag() : 0;
    const int32_t newAutoMasked = stream.readFlag();
    supplement->readLinkState(stream);
    const stateBytes bytes = readValidStateBytes(stream);
    operatorMasked = newOperatorMasked;
    hidden = yesNoOf(newHidden != 0);
    autoMasked = newAutoMasked;
    applyStateBytes(bytes, oldActive, oldUnacknowledged);
}

void gregister::loseMirror()
{
    error = 1;
    refreshMirrorIndicators();
}

void gregister::receiveChange(gbyteStream& stream, int32_t code)
{
    const int32_t oldActive = isActive() ? 1 : 0;
    const int32_t oldUnacknowledged = isUnacknowledgedAlarm() ? 1 : 0;
    switch (code) {
    case linkCode::registerAcknowledgement: readStateBytes(stream); return;
    case linkCode::operatorMask: operatorMasked = stream.readFlag(); break;
    case linkCode::automaticMask: {
        // The mirror keeps the peer's automatic-or-interrupt mask as its automatic mask.
        const int32_t masked = stream.readFlag();
        const int32_t newError = stream.version >= errorWithAutoMaskVersion ? stream.readFlag() : 1;
        autoMasked = masked;
        error = newError;
        break;
    }
    case linkCode::registerError: error = stream.readFlag(); break;
    case linkCode::displayName: {
        gstr newTitle;
        newTitle.readFrom(stream, gbadData::throws);
        {
            gmutexLock lock(dataMutex);
            title = std::move(newTitle);
        }
        for (gregisterIndicator* indicator : indicators)
            indicator->redraw();
        return;
    }
    case linkCode::registerHidden:
        hidden = yesNoOf(stream.readFlag() != 0);
        refreshMirrorIndicators();
        return;
    default:
        if (!supplement)
            throw fsocketError::badData;
        supplement->receiveState(stream, code);
        return;
    }
    if (level >= levelAlarm)
        updateCounters(oldActive, oldUnacknowledged);
    queueFollowersUpdate(*this, oldActive ? 0 : 1);
    refreshMirrorIndicators();
}

void receiveRegisterMessage(gremoteStation& station, gbyteStream& stream, int32_t code)
{
    malformedIfCut([&] {
        gstr registerName;
        registerName.readFrom(stream, gbadData::throws);
        gregister* reg = station.findRegister(registerName);
        // The messages carry no length: the rest of one for an unknown register cannot be
        // skipped, so the stream cannot go on.
        if (!reg)
            throw fsocketError::badData;
        if (code == linkCode::registerFullState)
            reg->readFullState(stream);
        else if (code == linkCode::registerValue)
            reg->readState(stream);
        else
            reg->receiveChange(stream, code);
    });
}
