#pragma once
// The order of the computer link's locks, in one place. A thread that holds a lock may take
// only locks of a higher rank; a lock of the same rank is never taken twice (the recursive
// ones excepted, by the same thread). Where a lock is not listed, it is held alone.
//
// Every lock listed here is made with its rank (gmutex, grankedMutex of base/grankedMutex.h),
// and the Debug and sanitizer builds check each taking against the ranks the thread holds: a
// lock out of order aborts at once, naming both ranks. Each lock has a rank of its own, so the
// message says which two met.
//
// Nothing here waits for a peer: every write on a connection is a post to its outbox, whose
// lock is the last of all, so that posting is allowed under any of them.
#include <cstdint>

enum class glockRank : int32_t {
    // ---- the link server ----
    // The station image's kept digest (network/gstationImage.cpp): a session's thread in its
    // opening takes it holding no other, and keeps it while the image is written into the
    // digest, under which the program-wide image library's stationLock is taken to copy the
    // library.
    stationImageDigest = 5,
    // serverState::mutex of glinkServer.cpp: a start or stop of the server thread.
    serverStartStop = 10,
    // serverState::listenerLock: shutting or closing the listening socket.
    listener = 20,
    // This computer's sign-on lock (localSecurityLevels().signOnLock): who is signed on, and the
    // codes that tell. A station's own record has rank stationSignOn.
    signOn = 30,
    // glinkSessionRegistry's lock (network/glinkSessionRegistry.h): every session of every kind
    // that the limits count and the close cuts, the listed viewers and remote-value peers that
    // the registers, the journal and a stop post to, and the sessions the sign-on tells. Held
    // while each of them is visited.
    sessionRegistry = 50,
    // gregister::subscribers.mutex: a register's following sessions.
    registerSubscribers = 60,
    // gremoteCall::callerLock, a remote command's call: the calling task and the session it
    // relays to, whose connection it posts on.
    remoteCaller = 65,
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
    // gsocketOutbox's lock: a leaf.
    outbox = 100,
};

// The rank's name, for the checks' messages.
const char* glockRankName(glockRank rank);
