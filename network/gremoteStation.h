#pragma once
// A computer's station as this console sees it through the link. References to it
// (gremoteStationRef) are counted, so the station is deleted only once nobody points into it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/gdatabaseTable.h"
#include "base/glinkCode.h"
#include "base/glockOrder.h"
#include "base/gobject.h"
#include "base/gobjectArena.h"
#include "base/plogKind.h"
#include "base/gqueue.h"
#include "base/gsocketOutbox.h"
#include "base/gstrArena.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "definition/gsignOnState.h"
#include "network/gremoteCall.h"
#include "network/gremoteComputerList.h"
#include "network/gremoteLink.h"
#include "network/gremoteSignOn.h"
#include "network/gremoteValueList.h"
#include "network/gremoteStationView.h"
#include "network/gstationImageReader.h"
#include "screens/gbitmapHashtable.h"

class gbyteStream;
class gindBlinkableObject;
class glinkEvent;
class gregister;
class gregisterReference;
class gregistryKey;
class gremoteRegisterLink;
class gremoteStationRef;
class grequest;
class gruntimeDialog;
class gscreen;

class gremoteStation : public gnamedObject {
public:
    // getStationLinkState's answers, and what a sign-on request became
    // (network/gremoteStationView.h).
    using enum gremoteStationView::linkState;
    using signOnSent = gremoteStationView::signOnSent;

    // Out of line, where the screen and register types are complete: the tables make and delete
    // them.
    gremoteStation();
    explicit gremoteStation(const gremoteStationSettings& settings);
    // Its outbox's sender ends first: a failure it tells of names the station.
    ~gremoteStation() override;

    // The references that point into the station (gremoteStationRef counts itself in and out);
    // closing waits for 0, then settles: the thread that let the last one go may still be
    // inside the count's lock.
    int32_t useCount() const { return uses; }
    void addUse() { ++uses; }
    // Throws, and leaves the count at 0, when nothing was counted.
    void releaseUse() { --uses; }
    bool waitUntilUnused(gtimeout timeout) { return uses.waitForZero(timeout); }
    void settleUses() { uses.settle(); }
    // Raised each time the link is established (the objects' generation also when the link is
    // lost and when whether anything waits to be acknowledged changes); references remember them
    // to notice that the station changed since they last looked.
    int32_t linkEstablishments() const { return establishments.load(); }
    int32_t objectGeneration() const { return generation.load(); }
    // The run-time dialogs that the computer described and has not withdrawn: a request posted
    // for one (network/gremoteRuntimeDialogs.h) applies only while it is registered. Each takes
    // the list's own lock (inside the station lock when the caller holds it): the window's thread
    // asks without waiting for a writer that holds the station lock.
    void registerRuntimeDialog(const gruntimeDialog* dialog);
    void withdrawRuntimeDialog(const gruntimeDialog* dialog);
    bool hasRuntimeDialog(const gruntimeDialog* dialog) const;
    // The PROGRAM controls of the station's screens join the station's list as they are
    // received, numbered in that order (the answer to a control's run names it by that number),
    // and leave it when they are deleted. Each takes the list's own mutex.
    void joinRemotePrograms(gnumberedQueueObject& control);
    void leaveRemotePrograms(gnumberedQueueObject& control);
    // The station's own screens and registers as loaded over the link, and the count of names
    // its station image used before they came (a screen a control leads to), which the tables
    // keep as names are referred to and defined (the image is refused when some never come):
    // the same typed tables as the local station's, so its objects are built alike.
    struct tables {
        jhashTypedTable<gscreen>& screens;
        jhashTypedTable<gregister>& registers;
        int32_t& forwardReferences;
    };
    struct constTables {
        const jhashTypedTable<gscreen>& screens;
        const jhashTypedTable<gregister>& registers;
        int32_t forwardReferences;
    };
    // Runs use(tables) under the station lock, which the link thread holds while it changes
    // them, and gives back what use returns. Writers on the link hold that lock from a
    // message's first byte to its post, and the link thread while it empties the tables: use
    // must not wait for a window or another thread.
    // A use that only reads takes the const tables.
    template <typename useType>
    decltype(auto) withTables(useType&& use)
    {
        if constexpr (std::is_invocable_v<useType, tables&>) {
            gmutexLock hold(stationLock);
            tables held{*linkedScreens, *linkedRegisters, forwardReferenceCount};
            return use(held);
        } else {
            return std::as_const(*this).withTables(std::forward<useType>(use));
        }
    }
    template <typename useType>
    decltype(auto) withTables(useType&& use) const
    {
        gmutexLock hold(stationLock);
        const constTables held{*linkedScreens, *linkedRegisters, forwardReferenceCount};
        return use(held);
    }
    // The screen or register of that name, looked up under the station lock; null when the
    // station has none. What it points to lasts while the link stays up.
    gscreen* findScreen(const gstr& name) const;
    gregister* findRegister(const gstr& name) const;
    // The computer's action levels, the user signed on there and the sign-on from here.
    gremoteSignOn& signOn() { return signOnPart; }
    const gremoteSignOn& signOn() const { return signOnPart; }

    // What it serves as a remote-value connection (network/gremoteValueConnections.h).
    gremoteValueList& values() { return valuesPart; }
    const gremoteValueList& values() const { return valuesPart; }

    // The station's threads leave once it has ended; a remote-command connection that is used
    // again runs anew.
    bool hasEnded() const { return ended.load(); }
    void markEnded() { ended = true; }
    void markRunning() { ended = false; }

    void noteLinkEstablished()
    {
        ++establishments;
        ++generation;
    }

    // ---- addresses, settings and the link's progress ----
    // The computers' entries the link tries, each an address and the name shown for it.
    gremoteComputerList& computers() { return computerList; }
    const gremoteComputerList& computers() const { return computerList; }
    const gremoteStationSettings& settings() const { return stationSettings; }
    void setSettings(const gremoteStationSettings& values) { stationSettings = values; }
    // The settings are kept in the user's settings (loaded or saved there).
    bool isRemembered() const { return remembered.load(); }
    void setRemembered(bool value) { remembered = value; }
    glinkProgress getLinkProgress() const;

    // The link: its socket stream, whether it is up and on which entry, the entry it tries, the
    // image's progress, what steers its thread, and that thread and the receive loop themselves
    // (gremoteLink::run, receiveMessages), and the one way to write on it (gremoteLink::post).
    gremoteLink& link() { return stationLink; }
    const gremoteLink& link() const { return stationLink; }
    void shutLink() { stationLink.shut(); }
    // The one way to write on the link, from any thread (gremoteLink::post).
    bool post(const std::function<void(gbyteStream&)>& write, int32_t connection = gremoteLink::anyConnection)
    {
        return stationLink.post(write, connection);
    }
    // The link is up on the entry (through its own socket stream, or another that stands for
    // it) or down: the entry and the link change together, under the station lock.
    void markLinkUp(int32_t index, gbyteStream* through = nullptr);
    void markLinkDown();
    // Starts the outbox of the link's new socket, on the thread that reads it; false when its
    // sender could not start. A computer that takes nothing of what it is sent is journaled by
    // the sender at once (a remote command's, whose link serves one call), or by the reader with
    // the loss it makes, paced as that loss (a viewed station's or remote values': their
    // computer may cut each link so).
    enum class notReadingLine { atOnce, withTheLoss };
    bool startLinkOutbox(notReadingLine told = notReadingLine::atOnce);
    // "The computer of that entry takes nothing of what it is sent": a fault line.
    void journalNotReading(int32_t entry) const;
    static inline gsocketOutbox::bounds linkOutboxBounds{};

    // What the computer asks of the user is shown (cleared when its station closes, or when
    // this console stops running remote commands).
    bool allowsUserInterface() const { return userInterfaceAllowed.load(); }
    void allowUserInterface(bool allowed) { userInterfaceAllowed = allowed; }

    // The operator disconnects (connectNow false) or reconnects from the first address (true):
    // a remembered station keeps the choice as ConnectNow; the station's screen windows close
    // and the link is shut.
    void disconnect(bool connectNow);
    // The station is being removed: its windows close, it is marked ended, its threads woken
    // and its link shut.
    void remove();
    // The same at the console's end, which the link's last line names as its cause.
    void removeAsConsoleEnds();
    bool endsWithConsole() const { return consoleEnds.load(); }
    // Sends every waiting changed area of the station's screens to their windows.
    void postChangedAreas();

    // ---- settings (user hive, "Remote Stations\<name>") ----
    gregistryKey settingsKey() const;
    void saveSettings(const gremoteStationSettings& values);
    // loaded with the station's addresses, names and settings read (connectNow too: ConnectNow
    // other than 0, or missing); noComputers when "n" is missing or not positive, badComputer
    // when a computer entry is missing or malformed (the station is then as it was).
    enum class settingsLoad { loaded, noComputers, badComputer };
    settingsLoad loadSettings(gremoteStationSettings& values, bool& connectNow);
    // Kept as ConnectNow, 1 or 0.
    void saveConnectNow(bool connectNow);
    void deleteSettings();
    // The station's addresses go first in the addresses the probe is sent to, the first of them
    // first, and that list is saved.
    void saveRemoteHosts() const;

    // ---- the station image and its cache (gremoteStation.cpp, gstationCache.cpp) ----
    // The computer's pictures, as its station image or this computer's library file gave them.
    gbitmapHashtable& images() { return pictures; }
    const gbitmapHashtable& images() const { return pictures; }
    // Reads a station image into the tables; firstByte is its first byte, which the caller read.
    // withLibrary: the image starts with the library (firstByte 38); without it the pictures
    // come from this computer's library file, open while the screens take theirs up. Malformed
    // (fsocketError::badData): a first byte that does not fit, a record kind outside 0 to 3, a
    // screen or register received twice, a name referred to that no record defines; and an
    // image beyond stationImageLimits (network/gstationImage.h), journaled as coming from the
    // link or the cache file. Link thread, before the tables are shown; what was read before a
    // failure stays.
    using imageSource = stationImageSource;
    void receiveStationData(gbyteStream& stream, bool withLibrary, uint8_t firstByte, imageSource from = imageSource::link);
    // Every screen, register and picture of the station deleted (the tables stay, empty) and
    // the received items back to 0: the next connect loads the station again. Under the
    // station lock: the user-interface thread walks the tables under it while the link is down.
    // Their windows are closed before.
    void dropLinkedObjects();
    // What the records being read of the image count against its bounds, the names they refer
    // to, the indicators they bind (network/gstationImage.h).
    gstationImageReader& image() { return imageReader; }
    // The station as received, stamped (gfile::stampSize bytes), to the cache file of the address tried; nothing
    // happens (and nothing is said) when the folder or the file cannot be written.
    void writeCacheFile(const uint8_t* stamp);
    // True when the cache file of the address tried carried this stamp and a whole station,
    // which the tables now hold; false (the tables empty) when the station must come over the
    // link. Never throws an fsocketError.
    bool loadCacheFile(const uint8_t* stamp);

    // On a remote-command link: the task that waits for the command, and the relay to the
    // computer that task runs for (idle on other links).
    gremoteCall& call() { return remoteCall; }
    // The receive thread of a remote command: serves the command's messages until it ends or
    // the link fails, then tells a calling task still waiting that the command failed, marks
    // the connection ended and returns.
    void runRemoteCommandLink();
    // The computer still waits for an answer to what nobody will see: a refusal.
    void answerNotShown(glinkEvent& event);

    // ---- the link client's threads (network/gremoteStationLink.cpp) ----
    // The receive thread of a remote-value connection: subscribes its references, hands every
    // answer to them, and after a loss tells them (and waits until they heard) before it
    // reconnects. Returns once the connection has ended.
    void runRemoteValueConnection();
    // That thread's reading once subscribed: the answers (registerValue, registerError and
    // operatorMask with the register's name) go to the references of that name until the stream
    // fails; serverStopped is
    // fsocketError::linkEnded, another code or a name nobody follows fsocketError::badData. A
    // server silent for the silence bound is asked whether it is alive (serverAnswers): one that
    // does not answer hangs (fsocketError::timedOut), and its values are lost until it speaks.
    // heard, if any, runs after each answer handed on and each time the quiet server answered.
    [[noreturn]] void receiveRemoteValues(gbyteStream& stream, const std::function<void()>& heard = {});
    // A serving console of this kind says it is alive on an idle viewer link with the end of a
    // program that no control runs (programEnded and -1), which any viewer takes as nothing. Once one came,
    // a link silent for the silence bound (linkClientBounds) is lost: the computer hangs.
    static constexpr int32_t heartbeatNumber = -1;
    // The link's two alarm counts: a register of the station reports its two flags (in alarm,
    // unacknowledged) before and after a change.
    void updateAlarmCounts(bool oldInAlarm, bool oldUnacknowledged, bool newInAlarm, bool newUnacknowledged);
    int32_t alarmCount() const { return alarmCounts[0].load(); }
    int32_t unacknowledgedCount() const { return alarmCounts[1].load(); }

    // ---- the open station's network register links that follow this station ----
    // Filled and emptied under remoteLinksMutex (network/gremoteRegisterLink.h); not owned.
    // registerLinks: the links that name a register of this station, newest first;
    // linkWatchers: the links that follow the station as a whole, told of its alarm counts.
    const std::vector<gremoteRegisterLink*>& registerLinks() const { return registerFollowers; }
    const std::vector<gremoteRegisterLink*>& linkWatchers() const { return stationFollowers; }
    // A link of the open station joins the station, first of its list: a link that names a
    // register follows it at once when the station's registers are there (the link is up).
    // The caller holds remoteLinksMutex.
    void attachNetworkObject(gremoteRegisterLink* link);
    // After each connect: the links follow the registers they name (those the station has),
    // and the watchers are told that nothing is in alarm yet.
    void attachNetworkObjects();
    // After a disconnect on request (disconnectRequested): the registers let their links go and
    // the links' registers are masked; the lists stay, so that a connect the operator asks for
    // later attaches the same links again. At the open station's close (stationClosed): the
    // registers let their links go, both lists are emptied, nothing is queued.
    enum class releaseCause { disconnectRequested, stationClosed };
    void releaseNetworkObjects(releaseCause cause);
    // After a loss nobody asked for: the registers let their links go and the links' registers
    // go in error; the lists stay, so that the next connect attaches the same links again.
    void markLinkLost();
    // As the open station's links are attached: the requests that give the watchers the alarm
    // counts and each followed register's state to its links, appended for the caller to queue.
    // The caller holds remoteLinksMutex.
    void collectLinkState(std::vector<std::unique_ptr<grequest>>& requests);

    // The screens to show once the link is up, collected under the station lock for the
    // user-interface thread: those marked SHOW, and once those whose windows stood when the
    // objects of a lost link were replaced (clearLostObjects), so that each is shown again.
    std::vector<gscreen*> screensShownAtConnect();
    // Closes every screen window of the station: the windows are collected under the station
    // lock and sent their close after it is released, because a window's close runs on the
    // user-interface thread, which may itself be waiting for that lock.
    void closeScreenWindows();
    // A link that nobody asked to end went while the station was shown: its objects stay until
    // the next image, so that its windows stay open, but what they showed is no longer true.
    // Every register goes in error (their indicators take their error look and stop blinking)
    // and the views look again at their controls, which the cleared sign-on record closes. The
    // objects are no longer current (gremoteStationRef::linkedObjectsCurrent): no new window
    // shows them. Link thread, under the station lock; it then posts the changed areas.
    void showLinkLost();
    // Before an image or the cache file fills the tables: the objects a lost link left shown
    // go, their windows closed first; the screens that had one are shown again at the link.
    // Link thread, no lock held.
    void clearLostObjects();
    // The tables hold what a lost link left shown: an attempt that fails before its image
    // leaves them as they are.
    bool showsLostLink() const { return lostLinkShown.load(); }
    // The time between two passes over every computer entry (ms, on the one clock).
    static constexpr uint32_t linkPassPause = 1000;
    // The keep-alive's period.
    static constexpr uint32_t keepAlivePeriod = 1000;

    // The name of an entry for the operator: its name, else its dotted address.
    gstr entryName(int32_t index) const;
    // The names of the entries that pass, as the operator reads a list: "A, B ou C"
    // (conjunction "ou") or "A, B et C".
    gstr entryNames(const char* conjunction, const std::function<bool(int32_t)>& passes) const;
    // A journal line of the link, neither printed nor sent on: the pattern (UTF-8) with the
    // station's name for ^1 and computer for ^2.
    void journalLink(const char* utf8Pattern, const gstr& computer, plogKind kind) const;
    // Tells the attempts' observer (tests), then connects a new socket to the entry's address
    // and starts its outbox; cannotConnect or connectionLost is thrown.
    void connectToEntry(int32_t entry);

private:
    // The link is part of the station: its thread takes the station lock around what it
    // changes and reads the tables it alone changes.
    friend class gremoteLink;
    // The station's read-only face for the windows: it reads the tables without waiting for a
    // link thread that holds the lock.
    friend class gremoteStationView;
    // Tests build and look into a station's tables without a link (tests/support/stationTablesDoor.h).
    friend struct gremoteStationTestDoor;
    // The image's reader fills the tables and the pictures.
    friend class gstationImageReader;
    // The link thread's own.
    // The objects' generation moves when the link goes too.
    void advanceObjectGeneration() { ++generation; }
    // The mark itself, for a wait that an end must cut short.
    const std::atomic<bool>& endedMark() const { return ended; }
    // The link went: nothing is in alarm any more. Link thread, under the station lock.
    void resetAlarmCounts()
    {
        alarmCounts[0] = 0;
        alarmCounts[1] = 0;
    }
    // The station lock and the tables, as the station's own files and the link reach them.
    gmutex& lock() const { return stationLock; }
    jhashTypedTable<gscreen>& screens() { return *linkedScreens; }
    const jhashTypedTable<gscreen>& screens() const { return *linkedScreens; }
    jhashTypedTable<gregister>& registers() { return *linkedRegisters; }
    const jhashTypedTable<gregister>& registers() const { return *linkedRegisters; }
    mutable gmutex stationLock{glockRank::station};
    gthreadSynchCounter uses;
    std::atomic<int32_t> establishments{0};
    std::atomic<int32_t> generation{0};
    // A control leaves the queue when it is deleted, so the queue is declared before the screens
    // and outlives them.
    gqueue programs{glockRank::remotePrograms};
    // The texts of the objects its station image made (titles, indicator texts), and most of
    // those objects themselves (indicators, their drawings and shapes, supplements): they go
    // when the linked objects go, so the arenas are declared before the tables and outlive them.
    gstrArena imageTexts;
    gobjectArena imageObjects;
    // Held by pointer, so that this header needs neither the screen nor the register type; made
    // with the station, never null.
    std::unique_ptr<jhashTypedTable<gscreen>> linkedScreens;
    std::unique_ptr<jhashTypedTable<gregister>> linkedRegisters;
    // Only binds the link, which is made after it.
    gremoteSignOn signOnPart{stationLink};
    int32_t forwardReferenceCount = 0;
    gremoteValueList valuesPart{*this};
    gremoteComputerList computerList;
    std::atomic<bool> ended{false};
    std::atomic<bool> consoleEnds{false};
    gremoteStationSettings stationSettings;
    std::atomic<bool> remembered{false};
    gremoteLink stationLink{*this};
    std::atomic<bool> userInterfaceAllowed{false};
    gbitmapHashtable pictures;
    gremoteCall remoteCall;
    std::vector<gremoteRegisterLink*> registerFollowers;
    std::vector<gremoteRegisterLink*> stationFollowers;
    // The screens whose windows stood when a lost link's objects were replaced, by name, shown
    // again at the next link (under the station lock).
    std::vector<gstr> screensToShowAgain;
    std::atomic<bool> lostLinkShown{false};
    // The station's registers were loaded and are current: from the connect's attach to the
    // loss; after it the link thread alone may change the register table (the registers a
    // lost link left shown go with the next image). Other threads look the registers up only
    // while it is set. Under remoteLinksMutex.
    bool registersLoaded = false;
    std::atomic<int32_t> alarmCounts[2]{0, 0};
    // After the tables and the pictures, which it fills.
    gstationImageReader imageReader{*this};
    mutable gmutex runtimeDialogLock{glockRank::runtimeDialogs};
    std::vector<const gruntimeDialog*> runtimeDialogs;
};

// The stations remembered in the user's settings, one per key of "Remote Stations", as the
// console starts: a station whose settings do not load is not made; one whose ConnectNow is
// 0 starts idle and stays disconnected.
std::vector<std::unique_ptr<gremoteStation>> loadRememberedStations();

// Starts a viewed station's link thread (gremoteLink::run, on a message-loop thread) and its
// watchdog (a plain thread), each holding its own counted reference; false when either could
// not start (the station is then ended, so that the one started leaves).
bool startLinkThreads(gremoteStation& station);
// The keep-alive of a connection: every keepAlivePeriod ms on the one clock, while the link is
// connected, writes linkCode::keepAlive under the station lock; a failed write shuts the link, which
// the reading thread notices. Leaves once the station has ended and deletes the reference.
void linkWatchdog(gremoteStationRef* reference);
// The remote-value connections' threads: started when a station opens; the close waits for
// them (stopRemoteValueConnections, network/gremoteValueConnections.h). How many started.
int32_t startRemoteValueConnections();
// The number of remote-value receive threads running.
gthreadSynchCounter& remoteValueThreadCount();

// Tells a test each connection attempt of a link thread (station, entry index); null: none.
void observeLinkAttempts(void (*observer)(gremoteStation& station, int32_t entry));
