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
#include "network/gsignOn.h"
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
    plog::write(line, kind, plogWindow::shown, plogReach::local);
}

// The names of the station's entries that pass the filter, as the operator reads a list:
// "A, B ou C" (conjunction "ou") or "A, B et C".
template <typename filterType>
gstr entryNames(const gremoteStation& station, const char* conjunction, filterType&& passes)
{
    std::vector<gstr> names;
    for (int32_t i = 0; i < station.computerCount(); ++i)
        if (passes(i))
            names.push_back(station.entryName(i));
    gstr list("");
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            if (i + 1 < names.size()) {
                list.append(", ");
            } else {
                list.append(" ");
                list.append(conjunction);
                list.append(" ");
            }
        }
        list.append(names[i]);
    }
    return list;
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
            setAside.clear();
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
    setAside.clear();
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
    const bool loading = connectedEntry() == -1;
    expectImage(0);
    // The request is taken here, so that a later loss that nobody asked for is not counted as
    // asked for.
    const bool operatorRequest = takeRequest();
    if (operatorRequest)
        setAside.clear();
    else if (loading && (failure == fsocketError::badData || failure == fsocketError::signOnCancelled))
        refuseEntry(tried, failure);
    const bool requested = operatorRequest || failure == fsocketError::linkEnded;
    if (staysDisconnected())
        setTryEntry(-1);
    const bool passEnded = tryEntry() != -1 && moveToNextEntry(requested);
    if (failure == fsocketError::cannotConnect && passEnded && !failureJournaled) {
        // The operator sees the station not linked from its start: the journal says why, once.
        static_assert(gremoteStation::linkPassPause == 1000, "the journal says that a pass is tried every second");
        journal("^1 : Le branchement à l'ordinateur ^2 ne s'établit pas\u00a0; nouvel essai chaque seconde", station.name,
                entryNames(station, "ou", [this](int32_t i) { return !isSetAside(i); }), plogKind::fault);
        failureJournaled = true;
    }
    if (!operatorRequest && loading)
        journalOpeningFailure(failure, tried);
    if (failure != fsocketError::cannotConnect) {
        // Journaled as it happens, before the windows' close waits for the user-interface
        // thread, and with no link lock held: the journal's lock and the log window's are
        // outside the link's lock order. This thread alone changes the entry.
        const int32_t was = connectedEntry();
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
        station.closeScreenWindows();
        {
            gmutexLock hold(station.lock());
            // Before the registers go: they let their links go first.
            if (operatorRequest)
                station.releaseNetworkObjects(gremoteStation::releaseCause::disconnectRequested);
            else
                station.markLinkLost();
            station.dropLinkedObjects();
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
    }
    closeSocket();
    if (passEnded)
        pause(gremoteStation::linkPassPause, station.endedMark());
}

void gremoteLink::refuseEntry(int32_t entry, fsocketError failure)
{
    constexpr int badStationText = 60451;
    constexpr int imageRefusedText = 60452;
    constexpr int cancelledText = 60454;
    constexpr int cancelledByText = 60455;
    constexpr int othersTriedText = 60456;
    constexpr int noneLeftText = 60457;
    constexpr int severalBoxText = 60458;
    if (entry < 0 || entry >= station.computerCount())
        return;
    setAside.resize(static_cast<size_t>(station.computerCount()), refusal::none);
    const bool cancelled = failure == fsocketError::signOnCancelled;
    setAside[static_cast<size_t>(entry)] = cancelled ? refusal::signOnCancelled : refusal::badStation;
    bool noneLeft = true;
    for (int32_t i = 0; i < station.computerCount(); ++i)
        noneLeft = noneLeft && isSetAside(i);
    const gstr next = gstr::loaded(noneLeft ? noneLeftText : othersTriedText);
    gstr line;
    if (cancelled) {
        const gstr who = signedOnName();
        line.appendFormat(gstr::loaded(who.isEmpty() ? cancelledText : cancelledByText), station.name, station.entryName(entry),
                          next, who);
    } else {
        // An image past its bounds was journaled with the bound as it was refused.
        const bool atBound = owing() == serverOwes::image && station.image().refusedAtBound();
        line.appendFormat(gstr::loaded(atBound ? imageRefusedText : badStationText), station.name, station.entryName(entry),
                          next);
    }
    plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
    if (!noneLeft)
        return;
    // No computer of the station loads it: the operator is told, as a station that cannot be
    // loaded always was. Posted: the operator reads it while the thread goes idle.
    auto refusedStation = [this](int32_t i) { return setAside[static_cast<size_t>(i)] == refusal::badStation; };
    int32_t refusedCount = 0;
    for (int32_t i = 0; i < station.computerCount(); ++i)
        refusedCount += refusedStation(i) ? 1 : 0;
    if (refusedCount == 0)
        return;
    gstr text;
    if (refusedCount == 1)
        text.appendFormat(french("Une erreur s'est produite en chargeant la station ^1 de l'ordinateur ^2."), station.name,
                          entryNames(station, "et", refusedStation));
    else
        text.appendFormat(gstr::loaded(severalBoxText), station.name, entryNames(station, "et", refusedStation));
    postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | messageStyle::iconStop, std::make_unique<gpayload<gstr>>(text));
}

void gremoteLink::journalOpeningFailure(fsocketError failure, int32_t entry)
{
    constexpr int hungText = 60280;
    constexpr int refusedText = 60281;
    constexpr int cutWhileLoadingText = 60282;
    constexpr int slowImageText = 60450;
    const bool overran = failure == fsocketError::connectionLost && deadlineOverran();
    const bool hung = failure == fsocketError::timedOut || overran;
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
    const glinkClientBounds& bounds = linkClientBounds();
    auto wholeSeconds = [](uint32_t ms) {
        char seconds[16];
        cFormat(seconds, sizeof seconds, "%u", (ms + 999) / 1000);
        return gstr(seconds);
    };
    gstr line;
    if (overran && owing() == serverOwes::image) {
        char kibibytes[16];
        cFormat(kibibytes, sizeof kibibytes, "%u", bounds.imageLeastBytes / 1024);
        line.appendFormat(gstr::loaded(slowImageText), station.name, station.entryName(entry), gstr(kibibytes),
                          wholeSeconds(bounds.imageWindowMs));
    } else {
        const uint32_t waited = failure == fsocketError::timedOut
                                    ? (owing() == serverOwes::verdict ? bounds.signOnVerdictMs : bounds.silenceMs)
                                    : bounds.openingMs;
        line.appendFormat(gstr::loaded(hung      ? hungText
                                       : refused ? refusedText
                                                 : cutWhileLoadingText),
                          station.name, station.entryName(entry), wholeSeconds(waited));
    }
    plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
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
    // Whether the values it serves are blind: told once as they go (a link lost, or a whole
    // pass over its addresses in vain) and once as they come back (the first answer after).
    bool blind = false;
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
            receiveRemoteValues(stationLink, [&] {
                if (blind)
                    journalRemoteValues(*this, entryName(index), remoteValuesNews::back);
                blind = false;
            });
        } catch (fsocketError failure) {
            const int32_t was = stationLink.connectedEntry();
            {
                gmutexLock hold(stationLock);
                markLinkDown();
            }
            reportRemoteValueLinkLost(*this);
            const bool pause = stationLink.moveToNextEntry(failure == fsocketError::linkEnded);
            // A close of the open station ends the connection: no fault of its server.
            if (!blind && !ended && (was != -1 || pause)) {
                journalRemoteValues(*this, was != -1 ? entryName(was) : entryNames(*this, "ou", [](int32_t) { return true; }),
                                    remoteValuesNews::blind);
                blind = true;
            }
            stationLink.closeSocket();
            if (pause)
                stationLink.pause(linkPassPause, ended);
        }
    }
}

void gremoteStation::receiveRemoteValues(gbyteStream& stream, const std::function<void()>& firstAnswer)
{
    bool answered = false;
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
        if (!answered && firstAnswer)
            firstAnswer();
        answered = true;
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
        journalRefusedThread(threadUse::followedStation, station.name);
        return false;
    }
    if (!gthread().start(runWatchdogThread, forWatchdog)) {
        delete forWatchdog;
        station.remove();
        journalRefusedThread(threadUse::followedStation, station.name);
        return false;
    }
    threadStarted(threadUse::followedStation);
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
            journalRefusedThread(threadUse::remoteValues, connection->name);
            continue;
        }
        ++started;
        // Without its watchdog the connection still reads; a silent server is noticed later.
        if (!gthread().start(runWatchdogThread, forWatchdog)) {
            delete forWatchdog;
            journalRefusedThread(threadUse::remoteValues, connection->name);
        }
    }
    return started;
}
