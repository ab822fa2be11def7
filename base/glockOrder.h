#pragma once
// The order of the program's locks, in one place. A thread that holds a lock may take only
// locks of a higher rank; a lock of the same rank is never taken twice (the recursive ones
// excepted, by the same thread).
//
// Every lock that a thread of the console holds while it takes another, or while it calls
// into the model, is listed here and made with its rank (gmutex, gqueue, grankedMutex of
// base/grankedMutex.h), and the Debug and sanitizer builds check each taking against the
// ranks the thread holds: a lock out of order aborts at once, naming both ranks. Each lock (or
// each kind of lock, for the registers' and the counters') has a rank of its own, so the
// message says which two met. A lock that is not listed is held for a few instructions with
// nothing taken, waited for or written under it (the platform's own, an event's).
//
// Nothing here waits for a person or a peer: no box runs and nothing is written to a device,
// a socket or the terminal under any of them (platform/modalGuard.h), and every write on a
// connection is a post to its outbox, whose lock comes after every lock that posts.
#include <cstdint>

enum class glockRank : int32_t {
    // ---- taken first ----
    // A serial-bus port's open and close (gqlbusPort::control): the sign-on lock and the port
    // thread's counter under it.
    busPortControl = 1,
    // The bus mutex (drivers/gqlbusPorts.h): the station-active flag and the answer to a
    // station's request, whose program, sign-on and registers are reached under it.
    bus = 2,
    // The start and stop of the bistate delay timer's thread and of the blink thread
    // (registers/gbistateDelayTimer.cpp, screens/gblinkThread.cpp): the stop waits for the
    // thread under it, which never takes it; the thread's list under it.
    delayTimerControl = 3,
    blinkControl = 4,
    // The station image's kept digest (network/gstationImage.cpp): a session's thread in its
    // opening takes it holding no other, and keeps it while the image is written into the
    // digest, under which the program-wide image library's stationLock is taken to copy the
    // library.
    stationImageDigest = 5,
    // stationLock (definition/gstationLock.h): the open station's model and image library
    // while they are read, destroyed or described; every lock of the model may be taken under
    // it.
    stationLock = 7,
    // The remote-value connections (network/gremoteValueConnections.h), which the station's
    // reading finds or makes under stationLock, and its close ends and deletes.
    remoteValueConnections = 8,

    // ---- the link server ----
    // serverState::mutex of glinkServer.cpp: a start or stop of the server thread.
    serverStartStop = 10,
    // The remote command connections' list (network/gremoteCommandConnections.h), which the
    // server's stop empties; a call's caller lock under it.
    remoteCommands = 15,
    // serverState::listenerLock: shutting or closing the listening socket.
    listener = 20,
    // This computer's sign-on lock (localSecurityLevels().signOnLock): who is signed on, and the
    // codes that tell. A station's own record has rank stationSignOn.
    signOn = 30,

    // ---- the model's services ----
    // The interval timers' list (base/gintervalTimer.cpp), held while a timer fires: a
    // program's start, a host probe.
    intervalTimers = 33,
    // A station port's own mutex (jserialPort::mutex): its device's open and close, its abort;
    // the journal and the sessions that hear of its faults under it.
    serialPort = 40,
    // The port holds (base/gsync.h).
    portHolds = 45,

    // glinkSessionRegistry's lock (network/glinkSessionRegistry.h): every session of every kind
    // that the limits count and the close cuts, the listed viewers and remote-value peers that
    // the registers, the journal and a stop post to, and the sessions the sign-on tells. Held
    // while each of them is visited.
    sessionRegistry = 50,
    // The grand summary registers' list (registers/ggrandSummaryList.h), held while they change.
    grandSummaries = 55,
    // gregister::subscribers.mutex: a register's following sessions.
    registerSubscribers = 60,
    // gremoteCall::callerLock, a remote command's call: the calling task and the session it
    // relays to, whose connection it posts on.
    remoteCaller = 65,
    // glinkRequest::lock: held by the sender for the whole exchange, before the connection's.
    linkRequest = 67,
    // glinkConnection::lock(): one session's messages and state (the connection's lock, whichever
    // interface of the session a writer holds).
    connection = 70,

    // ---- the link client ----
    // A station is three parts under these locks. Its call (gremoteCall): callerLock first
    // (rank remoteCaller above), then the station lock to answer the command, or alone the
    // relay session's connection lock to post on it, never both: the station lock and a
    // session's are never held together, and the station's ranks follow the server's.
    // Its link (gremoteLink) has no lock of its own: its state and every message written on it
    // are under the station lock.
    // gremoteStation's own lock, taken by its operations (withTables, post, …): its link's
    // messages and state, its tables.
    station = 72,
    // remoteLinksMutex: the open station's network register links that follow stations.
    remoteLinks = 75,
    // The followed stations' table (network/gremoteStationTable.h).
    remoteStations = 76,
    // The list of the open station's network register links (network/gremoteRegisterLink.h).
    networkRegisterLinks = 77,
    // A session's pending requests (gqueue::mutex of pendingRequests()), after its connection
    // lock: a request is listed under both. Never held with a station's locks.
    pendingRequests = 78,
    // The station's own smaller locks, each taken alone under the station lock: its levels'
    // sign-on lock, its run-time dialogs, its remote PROGRAM controls (remotePrograms.mutex).
    stationSignOn = 80,
    runtimeDialogs = 81,
    remotePrograms = 82,
    // Taken with no other station lock held: the session key (released before the station
    // lock is taken), the remembered user, the call's relayed dialogs (gremoteCall), the answer
    // writers' table (glinkAnswer.cpp).
    sessionKey = 85,
    rememberedUser = 86,
    relayedDialogs = 87,
    answerWriters = 88,

    // glinkDeadlineWatch's lock (network/glinkDeadlineWatch.h): the deadlines of what peers owe
    // in their opening. A leaf: a socket is only shut under it.
    deadlineWatch = 90,

    // ---- both ----
    // gsocketOutbox's lock: after every lock that posts.
    outbox = 100,

    // ---- the last: taken under any of the above, and only those after them under them ----
    // The bistate delay timer's list (registers/gbistateDelayTimer.h): its requests are queued
    // under it.
    delayedStates = 105,
    // The blinking indicators' list (screens/gblinkThread.h): their screens' areas under it.
    blinkList = 110,
    // The screens in alarm (screens/gscreenAlarmLists.h).
    alarmLists = 112,
    // The screens' control programs (screens/gscreenControls.h).
    screenPrograms = 114,
    // The PING sources (registers/gpingSource.h), and a host probe's own (registers/ghostProbe.cpp).
    pingSources = 116,
    hostProbe = 118,
    // A network register's answers (registers/gremoteRegisterSource.h).
    remoteRegisterSource = 121,
    // The image library's path (screens/gbitmapHashtable.cpp).
    imageLibrary = 122,
    // A structured device's command (stationobjects/g2deviceCommand.h), its data object's
    // leaves (stationobjects/g2deviceDataObject.h), a leaf's value
    // (stationobjects/g2serialObjectParameterValueTreeLeaf.h).
    deviceCommand = 124,
    deviceLeaves = 126,
    parameterLeaf = 128,
    // The stored value watchers (drivers/gstoredValueWatcher.h): their chain, then one's values.
    storedValueChain = 130,
    storedValueKnown = 131,
    // A station parameter's text (registers/gstationParameter.h): its store under it.
    stationParameter = 134,
    // A register's supplement's own mutex, then its dataMutex (registers/gregister.h).
    registerSupplement = 136,
    registerData = 138,
    // A screen's changed areas (screens/gscreen.h).
    screenAreas = 140,
    // A program's line index (script/sclSource.h), the tasks' CPU time (script/sclThreadTask.cpp).
    programIndex = 142,
    taskCpuTime = 144,
    // The window that keeps the sign-on's timer (network/gsessionTimer.cpp), the sign-on's
    // refusals (network/gsignOnGuard.h), the words of unknown names (network/gsignOn.cpp).
    sessionTimerHost = 146,
    signOnGuard = 148,
    unknownNames = 150,
    // The journal (base/plog.cpp): its entries on their way to the writer's thread, the
    // journal itself, then its printer's lines (base/plogPrinter.h), taken under either.
    journalQueue = 158,
    journal = 160,
    journalPrinter = 162,
    // The request queue (base/grequest.cpp).
    requestQueue = 170,
    // A thread counter's own (gthreadSynchCounter, base/gthread.h).
    threadCounter = 180,
    // A worker's link to a window (base/gwindowMessageLink.h): its binding, then its posts.
    windowLinkBinding = 190,
    windowLinkPending = 191,
};

// The rank's name, for the checks' messages.
const char* glockRankName(glockRank rank);
