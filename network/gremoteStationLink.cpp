// The link client's threads: a viewed station's link thread (its loop is gremoteLink::run) and
// watchdog, and the receive threads of the remote-value connections.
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
#include "network/glinkEvent.h"
#include "network/glinkHandshake.h"
#include "network/glinkLossPace.h"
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

gstr gremoteStation::entryNames(const char* conjunction, const std::function<bool(int32_t)>& passes) const
{
    std::vector<gstr> names;
    for (int32_t i = 0; i < computerList.computerCount(); ++i)
        if (passes(i))
            names.push_back(entryName(i));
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

void gremoteStation::journalLink(const char* utf8Pattern, const gstr& computer, plogKind kind) const
{
    gstr line;
    line.appendFormat(gstr(utf8ToCp1252(utf8Pattern).c_str()), name, computer);
    plog::write(line, kind, plogWindow::shown, plogReach::local);
}

void gremoteStation::connectToEntry(int32_t entry)
{
    if (auto observer = attemptObserver.load())
        observer(*this, entry);
    stationLink.connectTo(computerList.address(entry));
    if (!startLinkOutbox(notReadingLine::withTheLoss))
        throw fsocketError::connectionLost;
}

gstr gremoteStation::entryName(int32_t index) const
{
    if (index < 0 || index >= computerList.computerCount())
        return gstr("");
    const gstr& given = computerList.computerNameList()[static_cast<size_t>(index)];
    if (given.length > 0)
        return given;
    return gstr(addressText(computerList.address(index)).c_str());
}

bool gremoteStation::startLinkOutbox(notReadingLine told)
{
    return stationLink.startOutbox(linkOutboxBounds, [this, told](gsocketOutbox::failure why) {
        // A computer that closed is noticed by the reader; one that stopped reading is told
        // here, once, and the reader then takes the loss.
        if (why == gsocketOutbox::failure::lost || told == notReadingLine::withTheLoss)
            return;
        journalNotReading(stationLink.connectedEntry() != -1 ? stationLink.connectedEntry() : stationLink.tryEntry());
    });
}

void gremoteStation::journalNotReading(int32_t entry) const
{
    journalLink("^1 : L'ordinateur ^2 ne prend plus ce qui lui est envoyé, branchement coupé", entryName(entry), plogKind::fault);
}

void gremoteStation::answerNotShown(glinkEvent& event)
{
    if (auto* asked = dynamic_cast<glinkConfirmationEvent*>(&event))
        asked->answer = 1;
    stationLink.post([&](gbyteStream& stream) { event.writeReply(stream); });
}

void gremoteStation::runRemoteValueConnection()
{
    // Whether the values it serves are blind, and when the journal says so: once as they go (a
    // link lost, or a whole pass over its addresses in vain), once as they are back for good.
    glinkLossPace told;
    for (;;) {
        if (ended) {
            --remoteValueThreadCount();
            return;
        }
        try {
            const int32_t tried = stationLink.tryEntry();
            const int32_t index = tried < 0 || tried >= computerList.computerCount() ? 0 : tried;
            stationLink.setTryEntry(index);
            if (index >= computerList.computerCount())
                throw fsocketError::cannotConnect;
            connectToEntry(index);
            openRemoteValueLink(*this, stationLink);
            {
                gmutexLock hold(stationLock);
                writeRemoteValueSubscriptions(*this, stationLink);
                stationLink.flush();
                markLinkUp(index);
            }
            stationLink.owes(gremoteLink::serverOwes::stream);
            receiveRemoteValues(stationLink, [&] {
                if (const auto broken = told.heard(gclock::current().tickCount()))
                    journalRemoteValues(*this, entryName(index), remoteValuesNews::back, *broken);
            });
        } catch (fsocketError failure) {
            const int32_t was = stationLink.connectedEntry();
            // Taken before the socket goes with its outbox.
            const bool notReading = stationLink.cutForNotReading();
            {
                gmutexLock hold(stationLock);
                markLinkDown();
            }
            reportRemoteValueLinkLost(*this);
            const bool pause = stationLink.moveToNextEntry(failure == fsocketError::linkEnded);
            // A close of the open station ends the connection: no fault of its server. A server
            // that takes nothing is told with the loss it makes, and counted with it.
            if (!ended && (was != -1 || pause) && told.lost(gclock::current().tickCount(), was != -1)) {
                if (notReading && was != -1)
                    journalNotReading(was);
                journalRemoteValues(*this, was != -1 ? entryName(was) : entryNames("ou", [](int32_t) { return true; }),
                                    remoteValuesNews::blind);
            }
            stationLink.closeSocket();
            if (pause)
                stationLink.pause(linkPassPause, ended);
        }
    }
}

void gremoteStation::receiveRemoteValues(gbyteStream& stream, const std::function<void()>& heard)
{
    for (;;) {
        uint8_t code = 0;
        try {
            code = stream.readByte();
        } catch (fsocketError failure) {
            // Its values change when they change: a quiet server is asked whether it is alive.
            const int32_t entry = stationLink.connectedEntry();
            if (failure == fsocketError::timedOut && entry >= 0 && stationLink.serverAnswers(computerList.address(entry))) {
                if (heard)
                    heard();
                continue;
            }
            throw;
        }
        if (code == linkCode::serverStopped)
            throw fsocketError::linkEnded;
        if (code != linkCode::registerValue && code != linkCode::registerError && code != linkCode::operatorMask)
            throw fsocketError::badData;
        gstr registerName;
        registerName.readFrom(stream, gbadData::throws);
        receiveRemoteValueUpdate(*this, code, registerName, stream);
        if (heard)
            heard();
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
    request.release()->queue(grequestWait::senderGoesOn);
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
    // A screen the new image no longer has is not shown; one named twice, once.
    for (const gstr& name : screensToShowAgain)
        if (gscreen* again = screens().findElement(name); again && std::find(shown.begin(), shown.end(), again) == shown.end())
            shown.push_back(again);
    screensToShowAgain.clear();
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
    threadStarted(threadUse::followedStation, station.name);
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
        const gstr name = connection->name;
        ++remoteValueThreadCount();
        if (!gthread().start(runRemoteValueThread, forThread)) {
            --remoteValueThreadCount();
            delete forThread;
            delete forWatchdog;
            journalRefusedThread(threadUse::remoteValues, name);
            continue;
        }
        threadStarted(threadUse::remoteValues, name);
        ++started;
        // Without its watchdog the connection still reads; a silent server is noticed later.
        if (!gthread().start(runWatchdogThread, forWatchdog)) {
            delete forWatchdog;
            journalRefusedThread(threadUse::remoteValues, name);
        }
    }
    return started;
}
