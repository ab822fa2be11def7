/*
 * Holds a followed station's state outside its link: the lookups in its tables, its progress as
 * shown, its screen windows, its saved settings and the emptying of its tables. Closing messages
 * are sent to windows only after the station lock is released, since a window may wait for that
 * lock. A lost link is handled in two steps: showLinkLost marks the objects and leaves them
 * standing, and clearLostObjects closes their windows and drops them before the next image.
 * Disconnecting and removing set their marks first and then raise a request on the link.
 */
#include "network/gremoteStation.h"

#include <algorithm>
#include <cerrno>

#include "network/gnetworkChangeCounts.h"
#include "network/gnetworkSecurity.h"
#include "network/guser.h"

#include "base/gregistryKey.h"
#include "base/gstrBytes.h"
#include "definition/gstationLock.h"
#include "definition/gstationState.h"
#include "platform/cnumber.h"
#include "platform/errortext.h"
#include "platform/registry.h"
#include "platform/windowpost.h"
#include "registers/gregister.h"
#include "screens/gscreen.h"
#include "screens/gscreenWindows.h"

namespace {
std::atomic<int32_t> localGeneration{0};
std::atomic<int32_t> localOpening{0};

const char remoteStationsKey[] = "Remote Stations";
constexpr int textRememberedStationsUnread = 60680;

// The value name of a computer entry is its decimal index, so entry 0 is "0". Sixteen bytes hold
// the longest 32-bit number, eleven characters, and its terminator.
gstr indexName(int32_t i)
{
    char text[16];
    cFormat(text, sizeof text, "%d", i);
    return gstr(text);
}
}

gremoteStation localStationMark;

gremoteStation::gremoteStation()
    : linkedScreens(std::make_unique<jhashTypedTable<gscreen>>(20)),
      linkedRegisters(std::make_unique<jhashTypedTable<gregister>>(100))
{}

gremoteStation::gremoteStation(const gremoteStationSettings& settings) : gremoteStation() { stationSettings = settings; }

// Done in the body, while every member still exists: those declared after the link would otherwise
// be destroyed before it.
gremoteStation::~gremoteStation() { stationLink.stopOutbox(); }

int32_t getLocalStationGeneration() { return localGeneration.load(); }

void advanceLocalStationGeneration() { ++localGeneration; }

int32_t getLocalStationOpening() { return localOpening.load(); }

void advanceLocalStationOpening() { ++localOpening; }

int32_t getStationLinkState(const gremoteStation* station)
{
    // A null station stands for the local one, which is either connected or down and never ended.
    if (!station || station == localStation)
        return gstationIsOpen.load() ? gremoteStation::linkConnected : gremoteStation::linkDown;
    // Asked before the entry, because a station just marked ended may still have a connected link.
    if (station->hasEnded())
        return gremoteStation::linkEnded;
    return station->link().connectedEntry() >= 0 ? gremoteStation::linkConnected : gremoteStation::linkDown;
}

void gremoteStation::markLinkUp(int32_t index, gbyteStream* through)
{
    gmutexLock hold(stationLock);
    stationLink.markConnected(index, through);
}

void gremoteStation::markLinkDown()
{
    gmutexLock hold(stationLock);
    stationLink.markDown();
}

void gremoteStation::joinRemotePrograms(gnumberedQueueObject& control)
{
    gmutexLock hold(programs.mutex);
    control.queue(programs);
}

void gremoteStation::leaveRemotePrograms(gnumberedQueueObject& control)
{
    gmutexLock hold(programs.mutex);
    control.remove();
}

gscreen* gremoteStation::findScreen(const gstr& name) const
{
    gmutexLock hold(stationLock);
    return linkedScreens->findElement(name);
}

gregister* gremoteStation::findRegister(const gstr& name) const
{
    gmutexLock hold(stationLock);
    return linkedRegisters->findElement(name);
}

glinkProgress gremoteStation::getLinkProgress() const
{
    glinkProgress p;
    // An ended station shows neither a connection nor an attempt, whatever the link still holds.
    if (ended) {
        p.connectedIndex = -1;
        p.tryIndex = -1;
        return p;
    }
    // The four values are read one after another without the station lock and may belong to
    // different moments; the steps below make them agree.
    p.connectedIndex = stationLink.connectedEntry();
    p.tryIndex = stationLink.tryEntry();
    p.totalItems = stationLink.imageTotal();
    p.receivedItems = stationLink.imageReceived();
    // Being connected rules out an attempt. The next two steps then bring the total to 0 and a
    // positive received count down to 0.
    if (p.connectedIndex != -1)
        p.tryIndex = -1;
    if (p.tryIndex == -1)
        p.totalItems = 0;
    // With a total of 40 and 45 received, 40 is shown. A total of -1 is exempt and leaves the
    // received count alone.
    if (p.totalItems != -1 && p.totalItems < p.receivedItems)
        p.receivedItems = p.totalItems;
    return p;
}

void gremoteStation::closeScreenWindows()
{
    // Sent, not posted: the views are gone before the link is shut and the tables emptied.
    // Collected under the lock, sent after it: a view's close may wait for the lock.
    std::vector<gwindowHandle> views;
    {
        gmutexLock hold(stationLock);
        jhashIterator it(screens());
        gobject* element = nullptr;
        while (it.get(element)) {
            gwindowHandle h = jhashTypedTable<gscreen>::elementOf(element)->window.handle.load();
            if (h != noWindow)
                views.push_back(h);
        }
    }
    for (gwindowHandle h : views)
        sendWindowMessage(h, msgCloseScreenView);
}

void gremoteStation::showLinkLost()
{
    gmutexLock hold(stationLock);
    // clearLostObjects does nothing unless this is set.
    lostLinkShown = true;
    jhashIterator registerIt(registers());
    gobject* element = nullptr;
    while (registerIt.get(element))
        jhashTypedTable<gregister>::elementOf(element)->loseMirror();
    jhashIterator screenIt(screens());
    // Posted, not sent: the station lock is held here, and a send would wait for a window thread
    // that may itself be waiting for the lock.
    while (screenIt.get(element))
        if (gwindowHandle view = jhashTypedTable<gscreen>::elementOf(element)->window.handle.load(); view != noWindow)
            postWindowMessage(view, msgCheckControls);
}

void gremoteStation::clearLostObjects()
{
    std::vector<gwindowHandle> views;
    {
        gmutexLock hold(stationLock);
        if (!lostLinkShown)
            return;
        jhashIterator it(screens());
        gobject* element = nullptr;
        while (it.get(element)) {
            const gscreen* screen = jhashTypedTable<gscreen>::elementOf(element);
            const gwindowHandle view = screen->window.handle.load();
            if (view == noWindow)
                continue;
            views.push_back(view);
            // The name is kept because the screen itself is about to be deleted. A name already
            // listed is not added again, so repeated losses show a screen once.
            if (std::find(screensToShowAgain.begin(), screensToShowAgain.end(), screen->name) == screensToShowAgain.end())
                screensToShowAgain.push_back(screen->name);
        }
    }
    // No window can take up these objects meanwhile: they are not current.
    for (gwindowHandle view : views)
        sendWindowMessage(view, msgCloseScreenView);
    // Called with the lock released, as it takes the lock itself. It also clears lostLinkShown, so
    // a second call returns at once.
    dropLinkedObjects();
}

void gremoteStation::disconnect(bool connectNow)
{
    if (remembered)
        saveConnectNow(connectNow);
    closeScreenWindows();
    // Set before the request is raised, so that the link's thread finds the new choice when it
    // wakes. Reconnecting also goes back to entry 0; disconnecting leaves the entry as it was.
    stationLink.setStayDisconnected(!connectNow);
    if (connectNow)
        stationLink.setTryEntry(0);
    stationLink.raiseRequest();
}

void gremoteStation::removeAsConsoleEnds()
{
    // Marked before remove() wakes the threads, since the link's last line depends on it.
    consoleEnds = true;
    remove();
}

void gremoteStation::remove()
{
    closeScreenWindows();
    // Set before the request is raised, so that a woken thread sees the end and leaves.
    ended = true;
    // Ended stations leave the network window's lists at once.
    advanceLinkChangeCounts();
    stationLink.raiseRequest();
}

void gremoteStation::postChangedAreas()
{
    // No lock is taken here, so the caller must be the link thread, which alone changes the
    // tables, or hold the station lock.
    jhashIterator it(screens());
    gobject* element = nullptr;
    while (it.get(element))
        jhashTypedTable<gscreen>::elementOf(element)->handOverChangedAreas();
}

gregistryKey gremoteStation::settingsKey() const
{
    // Built from the present name at each call, so the name must be set before settings are loaded
    // or saved.
    gstr path(remoteStationsKey);
    path.append("\\");
    path.append(name);
    return gregistryKey(path, registryHive::user);
}

void gremoteStation::saveSettings(const gremoteStationSettings& values)
{
    gregistryKey key = settingsKey();
    key.createKey();
    // Three computers give "n" = 3 and the entries "0", "1" and "2". The loader reads no entry
    // from "n" upwards, so one left by a longer list has no effect.
    key.writeInt(gstr("n"), computerList.computerCount());
    for (int32_t i = 0; i < computerList.computerCount(); ++i)
        key.writeString(indexName(i), gremoteComputerList::computerEntry(
                                          computerList.address(i), computerList.computerNameList()[static_cast<size_t>(i)]));
    key.writeInt(gstr("DisconnectLevel"), values.disconnectLevel);
    key.writeInt(gstr("UseCachedStation"), values.useCachedStation);
    key.writeInt(gstr("UseLocalImages"), values.useLocalImages);
    key.writeInt(gstr("LogOnlyAlarms"), values.logOnlyAlarms);
    // From now on disconnect() also saves the operator's choice. ConnectNow is not written here,
    // and a missing one loads as connect.
    remembered = true;
}

gremoteStation::settingsLoad gremoteStation::loadSettings(gremoteStationSettings& values, bool& connectNow)
{
    gregistryKey key = settingsKey();
    const int32_t n = key.readInt(gstr("n"), 0);
    if (n <= 0)
        return settingsLoad::noComputers;
    std::vector<uint32_t> readAddresses;
    std::vector<gstr> readNames;
    // Entries are read before anything is sized: an "n" larger than the entries present
    // fails at the first missing one.
    for (int32_t i = 0; i < n; ++i) {
        uint32_t address = 0;
        gstr computerName;
        if (!gremoteComputerList::parseComputerEntry(key.readString(indexName(i), gstr("")), address, computerName))
            return settingsLoad::badComputer;
        readAddresses.push_back(address);
        readNames.push_back(std::move(computerName));
    }
    // Replaced only once all entries have parsed, so a bad one leaves the old list, the values and
    // connectNow untouched.
    computerList.replace(std::move(readAddresses), std::move(readNames));
    values.disconnectLevel = key.readInt(gstr("DisconnectLevel"), 0);
    values.useCachedStation = key.readInt(gstr("UseCachedStation"), 0);
    values.useLocalImages = key.readInt(gstr("UseLocalImages"), 0);
    values.logOnlyAlarms = key.readInt(gstr("LogOnlyAlarms"), 0);
    connectNow = key.readInt(gstr("ConnectNow"), 1) != 0;
    return settingsLoad::loaded;
}

void gremoteStation::saveConnectNow(bool connectNow) { settingsKey().writeInt(gstr("ConnectNow"), connectNow ? 1 : 0); }

void gremoteStation::deleteSettings()
{
    settingsKey().deleteKey();
    // Keeps a later disconnect() from writing ConnectNow under the deleted key.
    remembered = false;
}

std::vector<std::unique_ptr<gremoteStation>> loadRememberedStations()
{
    std::vector<std::unique_ptr<gremoteStation>> stations;
    const gregistryKey remembered(gstr(remoteStationsKey), registryHive::user);
    registryKeyContents contents;
    const int unread = registryReadKey(remembered.getRoot(), bytesOf(remembered.getPath()), contents);
    // ENOENT only means that the key does not exist, which is no fault and is not journaled.
    if (unread != 0 && unread != ENOENT) {
        // A follower started on a store it cannot read follows nothing: the next shift must
        // know that its stations went unwatched, not find them merely absent.
        gstr line;
        line.appendFormat(gstr::loaded(textRememberedStationsUnread), gstr(remoteStationsKey),
                          gstr(systemErrorTextCp1252(unread).c_str()));
        journalSettingRefusal(gstr(remoteStationsKey), gstr("unread"), line);
        return stations;
    }
    for (const gstr& keyName : remembered.subkeyNames()) {
        auto station = std::make_unique<gremoteStation>();
        station->name = keyName;
        gremoteStationSettings values;
        bool connectNow = true;
        // A station that does not load is dropped alone; the loop goes on with the others.
        if (station->loadSettings(values, connectNow) != gremoteStation::settingsLoad::loaded)
            continue;
        station->setSettings(values);
        station->setRemembered(true);
        if (!connectNow) {
            // Entry -1 means no attempt, which getLinkProgress shows with a total of 0.
            station->link().setTryEntry(-1);
            station->link().setStayDisconnected(true);
        }
        stations.push_back(std::move(station));
    }
    return stations;
}

void gremoteStation::receiveStationData(gbyteStream& stream, bool withLibrary, uint8_t firstByte, imageSource from)
{
    imageReader.receive(stream, withLibrary, firstByte, from);
}

void gremoteStation::dropLinkedObjects()
{
    gmutexLock hold(stationLock);
    // The registers are counted here because the deletion below leaves none to count.
    imageReader.keepDroppedMemory(registers().countEntries());
    // Screens first: their indicators hang on the registers.
    screens().deleteAllEntries();
    {
        // Lives for the deletion of the registers alone; the inner block ends it before the
        // pictures go.
        const gregister::madeByTheRun pooledRegisters;
        registers().deleteAllEntries();
    }
    pictures.empty();
    // The arenas are emptied after the tables, because screens and registers being deleted may
    // still reach texts and objects kept in them.
    imageTexts.clear();
    imageObjects.recycle();
    forwardReferenceCount = 0;
    stationLink.forgetReceivedItems();
    // The objects of the lost link are gone, so the mark goes too. screensToShowAgain is left
    // alone, as its names must outlast the screens until the next link.
    lostLinkShown = false;
}
