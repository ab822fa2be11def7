// The link client's threads: a viewed station's link thread and watchdog, and the receive
// threads of the remote-value connections.
//
// Only the receive thread reads a link; every writer (the watchdog, the answers, the operator's
// requests) holds the station lock from a message's first byte to its post. The link state
// (the entry tried, the entry up, the change counters) changes under that lock too. Requests and the
// station's end reach the thread through the link's request and ended, with the link woken and
// shut, so that a blocked read, the pause between passes and the idle wait all end at once.
#include <algorithm>
#include <memory>

#include "base/gsocketStream.h"
#include "base/plog.h"
#include "network/glinkHandshake.h"
#include "network/glistRequest.h"
#include "network/gmainWindowMessages.h"
#include "network/gnetworkChangeCounts.h"
#include "network/gremoteRegisterLink.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gremoteStationTable.h"
#include "network/gremoteValueConnections.h"
#include "platform/clock.h"
#include "platform/cnumber.h"
#include "platform/messagebox.h"
#include "platform/socket.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gsoundEvents.h"
#include "screens/gscreen.h"

namespace {
std::atomic<void (*)(gremoteStation&, int32_t)> attemptObserver{nullptr};

gstr french(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }

void journal(const char* utf8Pattern, const gstr& station, const gstr& computer, plogKind kind)
{
    gstr line;
    line.appendFormat(french(utf8Pattern), station, computer);
    plog::write(line, kind, false, false);
}

// A new socket connected to the entry's address, or cannotConnect.
void connectStation(gremoteStation& station, uint32_t address)
{
    station.link().connectTo(address);
    if (!station.startLinkOutbox())
        throw fsocketError::connectionLost;
}

void runLinkThread(void* argument)
{
    std::unique_ptr<gremoteStationRef> reference(static_cast<gremoteStationRef*>(argument));
    reference->station->link().run();
}

void runWatchdogThread(void* argument) { linkWatchdog(static_cast<gremoteStationRef*>(argument)); }

void runRemoteValueThread(void* argument)
{
    std::unique_ptr<gremoteStationRef> reference(static_cast<gremoteStationRef*>(argument));
    reference->station->runRemoteValueConnection();
}
}

void observeLinkAttempts(void (*observer)(gremoteStation& station, int32_t entry)) { attemptObserver = observer; }

gthreadSynchCounter& remoteValueThreadCount()
{
    // Never destroyed: a thread may count itself out while static objects go.
    static gthreadSynchCounter& count = *new gthreadSynchCounter;
    return count;
}

gstr gremoteStation::entryName(int32_t index) const
{
    if (index < 0 || index >= computerCount())
        return gstr("");
    const gstr& given = computerNames[static_cast<size_t>(index)];
    if (given.length > 0)
        return given;
    return gstr(addressText(addresses[static_cast<size_t>(index)]).c_str());
}

void gremoteLink::run()
{
    for (;;) {
        if (station.hasEnded())
            return;
        if (staysDisconnected() || station.computerCount() == 0)
            setTryEntry(-1);
        if (tryEntry() == -1) {
            if (!waitForRequest(station.endedMark()))
                return;
            takeRequest();
            if (staysDisconnected() || station.computerCount() == 0)
                continue;
            setTryEntry(0);
            failureJournaled = false;
            refusalsJournaled = hangsJournaled = 0;
        }
        try {
            connectAndServe();
        } catch (fsocketError failure) {
            handleLinkFailure(failure);
        }
    }
}

void gremoteLink::connectAndServe()
{
    const int32_t index = tryEntry();
    if (index < 0 || index >= station.computerCount())
        throw fsocketError::cannotConnect;
    if (auto observer = attemptObserver.load())
        observer(station, index);
    connectStation(station, station.address(index));
    forgetHeartbeats();
    station.allowUserInterface(true);
    openViewerLink(station, *this);
    {
        gmutexLock hold(station.lock());
        station.noteLinkEstablished();
        advanceLinkChangeCounts();
        station.markLinkUp(index);
    }
    failureJournaled = false;
    refusalsJournaled = hangsJournaled = 0;
    playEventSound(soundConnect, 0);
    journal("^1 : Branchée à l'ordinateur ^2", station.name, station.entryName(index), plogKind::station);
    redrawRegisterIndicators(&station);
    postToMainWindow(
        msgOpenLinkedScreens, 0, 0,
        std::make_unique<gpayload<std::unique_ptr<gremoteStationRef>>>(std::make_unique<gremoteStationRef>(&station)));
    station.attachNetworkObjects();
    receiveMessages(receiveMode::station);
}

void gremoteLink::handleLinkFailure(fsocketError failure)
{
    const int32_t tried = tryEntry();
    if (failure == fsocketError::badData && connectedEntry() == -1) {
        // Posted: the operator reads it while the thread goes idle; nothing waits for the box.
        gstr text;
        text.appendFormat(french("Une erreur s'est produite en chargeant la station ^1 de l'ordinateur ^2."), station.name,
                          station.entryName(tried));
        postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | messageStyle::iconStop, std::make_unique<gpayload<gstr>>(text));
        setTryEntry(-1);
    }
    expectImage(0);
    // The request is taken here, so that a later loss that nobody asked for is not counted as
    // asked for.
    const bool operatorRequest = takeRequest();
    const bool requested = operatorRequest || failure == fsocketError::linkEnded;
    if (staysDisconnected())
        setTryEntry(-1);
    const bool passEnded = tryEntry() != -1 && moveToNextEntry(requested);
    if (failure == fsocketError::cannotConnect && passEnded && !failureJournaled) {
        // The operator sees the station not linked from its start: the journal says why, once.
        static_assert(gremoteStation::linkPassPause == 1000, "the journal says that a pass is tried every second");
        gstr names;
        for (int32_t i = 0; i < station.computerCount(); ++i) {
            if (i > 0)
                names.append(i + 1 < station.computerCount() ? ", " : " ou ");
            names.append(station.entryName(i));
        }
        journal("^1 : Le branchement à l'ordinateur ^2 ne s'établit pas\u00a0; nouvel essai chaque seconde", station.name, names,
                plogKind::fault);
        failureJournaled = true;
    }
    if (!operatorRequest && connectedEntry() == -1)
        journalOpeningFailure(failure, tried);
    if (failure != fsocketError::cannotConnect) {
        station.closeScreenWindows();
        // Journaled once the station lock is released: the journal's lock and the log window's
        // are outside the link's lock order, so each is taken with no link lock held.
        int32_t was = -1;
        {
            gmutexLock hold(station.lock());
            // Before the registers go: they let their links go first.
            if (operatorRequest)
                station.releaseNetworkObjects(gremoteStation::releaseCause::disconnectRequested);
            else
                station.markLinkLost();
            station.dropLinkedObjects();
            was = connectedEntry();
            if (was != -1) {
                playEventSound(requested ? soundDisconnect : soundLoseConnection, operatorRequest ? 0 : 1);
                failureJournaled = true;
                station.markLinkDown();
                station.advanceObjectGeneration();
            }
            station.resetAlarmCounts();
            advanceLinkChangeCounts();
            {
                gmutexLock signOn(station.levels().signOnLock);
                station.levels().clear();
            }
        }
        if (was != -1) {
            if (operatorRequest)
                journal("^1 : Débranchée de l'ordinateur ^2", station.name, station.entryName(was), plogKind::station);
            else if (failure == fsocketError::linkEnded)
                // In order, but the station is no longer supervised here: a loss the next shift
                // must see, in the fault's colour, in words that say it was no break.
                journal("^1 : L'ordinateur ^2 a fermé la station ou cessé de la servir\u00a0; elle n'est plus suivie ici "
                        "jusqu'à son retour",
                        station.name, station.entryName(was), plogKind::fault);
            else
                journal("^1 : Le branchement à l'ordinateur ^2 a été rompu", station.name, station.entryName(was),
                        plogKind::fault);
        }
    }
    closeSocket();
    if (passEnded)
        pause(gremoteStation::linkPassPause, station.endedMark());
}

void gremoteLink::journalOpeningFailure(fsocketError failure, int32_t entry)
{
    constexpr int hungText = 60280;
    constexpr int refusedText = 60281;
    constexpr int cutWhileLoadingText = 60282;
    const bool hung = failure == fsocketError::timedOut || (failure == fsocketError::connectionLost && openingOverran());
    const bool closed = !hung && failure == fsocketError::connectionLost;
    if (!hung && !closed)
        return;
    // Closed before its offer was whole: the server would not have this follower.
    const bool refused = closed && owing() == serverOwes::opening;
    // Told once for the entry until the link comes up or a request starts anew.
    const uint64_t bit = uint64_t{1} << std::min(entry, 63);
    uint64_t& told = refused ? refusalsJournaled : hangsJournaled;
    if (entry < 0 || (told & bit) != 0)
        return;
    told |= bit;
    gstr pattern;
    pattern.loadString(hung ? hungText : refused ? refusedText : cutWhileLoadingText);
    const glinkClientBounds& bounds = linkClientBounds();
    const uint32_t waited = failure == fsocketError::timedOut
                                ? (owing() == serverOwes::verdict ? bounds.signOnVerdictMs : bounds.silenceMs)
                                : bounds.openingMs;
    char seconds[16];
    cFormat(seconds, sizeof seconds, "%u", (waited + 999) / 1000);
    gstr line;
    line.appendFormat(pattern, station.name, station.entryName(entry), gstr(seconds));
    plog::write(line, plogKind::fault, false, false);
}

bool gremoteStation::startLinkOutbox()
{
    return stationLink.startOutbox(linkOutboxBounds, [this](gsocketOutbox::failure why) {
        // A computer that closed is noticed by the reader; one that stopped reading is told
        // here, once, and the reader then takes the loss.
        if (why == gsocketOutbox::failure::lost)
            return;
        journal("^1 : L'ordinateur ^2 ne prend plus ce qui lui est envoyé, branchement coupé", name,
                entryName(stationLink.connectedEntry() != -1 ? stationLink.connectedEntry() : stationLink.tryEntry()),
                plogKind::fault);
    });
}

void gremoteStation::runRemoteValueConnection()
{
    for (;;) {
        if (ended) {
            --remoteValueThreadCount();
            return;
        }
        try {
            const int32_t tried = stationLink.tryEntry();
            const int32_t index = tried < 0 || tried >= computerCount() ? 0 : tried;
            stationLink.setTryEntry(index);
            if (index >= computerCount())
                throw fsocketError::cannotConnect;
            if (auto observer = attemptObserver.load())
                observer(*this, index);
            connectStation(*this, addresses[static_cast<size_t>(index)]);
            openRemoteValueLink(*this, stationLink);
            {
                gmutexLock hold(stationLock);
                writeRemoteValueSubscriptions(*this, stationLink);
                stationLink.flush();
                markLinkUp(index);
            }
            stationLink.owes(gremoteLink::serverOwes::stream);
            receiveRemoteValues(stationLink);
        } catch (fsocketError failure) {
            {
                gmutexLock hold(stationLock);
                markLinkDown();
            }
            reportRemoteValueLinkLost(*this);
            const bool pause = stationLink.moveToNextEntry(failure == fsocketError::linkEnded);
            stationLink.closeSocket();
            if (pause)
                stationLink.pause(linkPassPause, ended);
        }
    }
}

void gremoteStation::receiveRemoteValues(gbyteStream& stream)
{
    for (;;) {
        uint8_t code = 0;
        try {
            code = stream.readByte();
        } catch (fsocketError failure) {
            // Its values change when they change: a quiet server is asked whether it is alive.
            const int32_t entry = stationLink.connectedEntry();
            if (failure == fsocketError::timedOut && entry >= 0 &&
                stationLink.serverAnswers(addresses[static_cast<size_t>(entry)]))
                continue;
            throw;
        }
        if (code == linkCode::serverStopped)
            throw fsocketError::linkEnded;
        if (code != linkCode::registerValue && code != linkCode::registerError && code != linkCode::operatorMask)
            throw fsocketError::badData;
        gstr registerName;
        registerName.readFrom(stream, true);
        receiveRemoteValueUpdate(*this, code, registerName, stream);
    }
}

void gremoteStation::updateAlarmCounts(bool oldInAlarm, bool oldUnacknowledged, bool newInAlarm, bool newUnacknowledged)
{
    bool crossed[2] = {false, false};
    const bool olds[2] = {oldInAlarm, oldUnacknowledged};
    const bool news[2] = {newInAlarm, newUnacknowledged};
    for (int i = 0; i < 2; ++i) {
        if (olds[i] == news[i])
            continue;
        const int32_t step = news[i] ? 1 : -1;
        const int32_t now = alarmCounts[i] += step;
        crossed[i] = (now == 0) != (now - step == 0);
    }
    // The network window shows whether anything waits to be acknowledged.
    if (crossed[1]) {
        advanceNetworkChangeCount();
        advanceObjectGeneration();
    }
    if (!crossed[0] && !crossed[1])
        return;
    auto request = std::make_unique<gstationAlarmsRequest>(alarmCount() != 0, unacknowledgedCount() != 0, !oldUnacknowledged);
    if (addListToRequest(*request, stationFollowers) == 0)
        return;
    request.release()->queue(false);
}

std::vector<gscreen*> gremoteStation::screensShownAtConnect()
{
    std::vector<gscreen*> shown;
    gmutexLock hold(stationLock);
    jhashIterator it(screens());
    gobject* element = nullptr;
    while (it.get(element)) {
        gscreen* screen = jhashTypedTable<gscreen>::elementOf(element);
        if (screen->showAtOpen == gyesNo::yes)
            shown.push_back(screen);
    }
    return shown;
}

void linkWatchdog(gremoteStationRef* reference)
{
    std::unique_ptr<gremoteStationRef> owned(reference);
    gremoteStation& station = *reference->station;
    gclock& clock = gclock::current();
    uint32_t due = clock.tickCount() + gremoteStation::keepAlivePeriod;
    while (getStationLinkState(&station) != gremoteStation::linkEnded) {
        // Waits on the one clock in short steps; the station's end is seen at the next step.
        const uint32_t now = clock.tickCount();
        station.image().releaseKeptMemory(now);
        if (static_cast<int32_t>(due - now) > 0) {
            station.link().noteWatchdogLook(now);
            gevent never{true, false};
            never.wait(gtimeout(std::min(due - now, std::min<uint32_t>(clock.longestBlindWait(), 100))));
            continue;
        }
        due = now + gremoteStation::keepAlivePeriod;
        station.post([](gbyteStream& out) { out.writeByte(linkCode::keepAlive); });
        station.link().noteWatchdogLook(now);
    }
}

bool startLinkThreads(gremoteStation& station)
{
    auto* forLink = new gremoteStationRef(&station);
    auto* forWatchdog = new gremoteStationRef(&station);
    auto* thread = new CGUIThread(runLinkThread, forLink);
    if (!thread->createThread()) {
        delete forLink;
        delete forWatchdog;
        station.markEnded();
        return false;
    }
    if (!gthread().start(runWatchdogThread, forWatchdog)) {
        delete forWatchdog;
        station.remove();
        return false;
    }
    return true;
}

int32_t startRemoteValueConnections()
{
    int32_t started = 0;
    for (gremoteStation* connection : listRemoteValueConnections()) {
        if (connection->hasEnded())
            continue;
        auto* forThread = new gremoteStationRef(connection);
        auto* forWatchdog = new gremoteStationRef(connection);
        ++remoteValueThreadCount();
        if (!gthread().start(runRemoteValueThread, forThread)) {
            --remoteValueThreadCount();
            delete forThread;
            delete forWatchdog;
            continue;
        }
        ++started;
        if (!gthread().start(runWatchdogThread, forWatchdog))
            delete forWatchdog;
    }
    return started;
}
