#pragma once
// One accepted connection of the link server. The first byte the peer sends says what it
// wants: a viewer follows the station and sends requests, a remote command or remote request
// sender runs programs, a remote-value peer watches registers. The session's thread reads
// that byte and serves the connection until it fails; it owns the session and deletes it.
//
// Every message to the peer is posted (glinkConnection::post), whichever thread writes it (the
// session's, a register's, a task's, the sign-on's), to the session's outbox, whose sender
// alone writes the socket: no writer waits for the peer. The locks are ranked in
// base/glockOrder.h.
//
// The session is the one connection that the registers, the sign-on, the journal's
// forwarding, link requests and the tasks it starts post to.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/gbyteStream.h"
#include "base/glockOrder.h"
#include "base/gqueue.h"
#include "base/gsocketStream.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "network/glinkChannel.h"
#include "network/glinkHandshake.h"
#include "network/glinkSessionRegistry.h"
#include "network/gsignOn.h"
#include "registers/gregisterLinkSession.h"
#include "script/sclLinkSession.h"

class gregister;

// One register a remote-value peer watches: the session's entry in its subscribers queue.
struct glinkValueWatch {
    gregister* watched = nullptr;
    std::unique_ptr<gregisterSubscription> entry;
};

class glinkSession : public glinkChannel, public gsignOnSession, public sclLinkSession, public ghandshakeSession {
public:
    // What the request loop accepts: a viewer's requests, or the answers a remote command's
    // peer gives to the questions of its task.
    enum class requestMode { viewer, remoteCommand };

    // A session of the server over an accepted connection; start() runs it.
    explicit glinkSession(std::unique_ptr<fsocketStream> link);
    // A session over any stream, for tests and the fuzzer: no socket, and the caller runs
    // receiveFirstMessage or a loop on its own thread.
    explicit glinkSession(gbyteStream& link);
    // Ends the session: its watches, its places in the registry, its socket, the requests
    // of its tasks that wait for an answer, then waits for those tasks (and a watcher thread).
    ~glinkSession() override;
    glinkSession(const glinkSession&) = delete;
    glinkSession& operator=(const glinkSession&) = delete;

    // Makes the session of an accepted connection and starts its thread, which owns it. False
    // when the thread could not start (the connection is closed then).
    static bool start(std::unique_ptr<fsocketStream> link);

    // The session thread's body: the kind byte, its gate, then the kind's service until the
    // connection fails. Every stream error ends it quietly.
    void receiveFirstMessage();
    // The request loop; it leaves only by throwing fsocketError.
    void serveRequests(requestMode mode);
    // A remote-value peer: its watch list, the current states, then every change; leaves only
    // by throwing fsocketError.
    void serveValueWatch();
    // A remote command's call, once the versions are exchanged: its number and the program's
    // name; the byte 1 when the open station has that program, else 0 and false (the session
    // ends). Where every kind signs on, a program that the signed-on user may not run (as a
    // screen's program) is answered 0 too. Then the arguments (argument names that repeat one another ignoring letter case,
    // or that are no script names, are fsocketError::badData before any task exists), the
    // caller's name and the dialog flag; the session opens and the program's task starts,
    // unless tasks may not start any more. Its end sends 31.
    bool startRemoteCommand();
    // One remote request of a kind-4 or kind-5 peer: its number, the program's name and its
    // parameters, read whole before any answer; then the reply of a refusal (with the done
    // marker on kind 5) or the task that replies. Malformed: status 1, then
    // fsocketError::badData.
    void handleRtsRequest();
    // The body of the watcher thread of a kind-5 session.
    static void watchRtsConnection(glinkSession& session);

    // ---- what the others need of it ----
    gbyteStream& stream() override { return *link; }
    // After a message it refused; the connection's lock is held.
    void closeSocket() override;
    gqueue& pendingRequests() override { return pending; }
    void execute(sclLinkRequest& request, int32_t number) override;
    void send(sclLinkRequest& request, int32_t number) override;
    void taskEnded() override;
    gstr peerName() override;
    gstr peerAddress() override;
    void boundReads(int32_t milliseconds) override;
    // On the link server's deadline watch.
    void answerDue(int32_t milliseconds) override;
    // Not past the anonymous sessions' share: there a sign-on is owed at once.
    bool mayWaitForPerson() override { return !onProbation; }
    void signedOnAs(const gstr& name) override;
    bool awaitRoom() override;

    // The outbox of an accepted connection, whose sender alone writes its socket from then on;
    // the calling thread is the session's reader. False when the sender could not start.
    bool startOutbox();
    // Wakes every call blocked on the socket; the session thread then ends the session.
    void shutdownSocket();
    // Ends the session's reading only: it ends as a peer's close ends it, its last words sent.
    void stopReading();
    // The peer's address in network order (0 without a socket).
    uint32_t peerAddressValue() const { return peer; }
    // The memory its buffers hold: the message being written and the outbox's two buffers.
    size_t heldBufferBytes();

    // The peer signed on while its connection opened: it is not counted among the anonymous.
    bool signedOnInOpening() const { return signedOnInHandshake.load(); }
    bool isAnonymous() const { return !signedOnInOpening(); }
    // The user name that the peer gave in its last sign-on request (or in its opening).
    const gstr& user() const { return userName; }
    // Reads that name from the peer's stream.
    void readUser() { userName.readFrom(stream(), gbadData::throws); }
    // Counts a refused sign-on; returns how many this session had.
    int32_t countRefusedSignOn() { return ++refusedSignOns; }
    int32_t refusedSignOnCount() const { return refusedSignOns; }
    // A task that this session starts is counted until it ends (taskEnded).
    void countTask();
    // The registers a remote-value peer watches.
    size_t watchCount() const { return watchList.size(); }
    // Tells the peer that the server stopped, once: 81 to peers that know it, the others cut.
    // The registry's lock is held, the session's not.
    void tellServerStopped();

private:
    // The opening is over: the session thread no longer waits for room in the outbox.
    void openingEnded();
    // Past the anonymous sessions' share a connection is served only once it signs on in its
    // opening. False, journaled, for one admitted there whose kind will not be asked to: it is
    // closed before its opening rather than after it.
    bool mayOpen(bool asksSignOn);
    // False, journaled, for a session admitted on probation that did not sign on in its opening.
    bool keepsItsPlace();
    // Journals that it was closed for want of a place, at the pace of gpeerLinePace for a peer
    // that tries again and again.
    void journalNoPlace();
    // A served viewer's connection ended: when this console cut it, why is journaled, at the
    // pace of gpeerLinePace for a follower cut again and again.
    void journalViewerEnd(fsocketError failure);
    // The bounds of the opening, from the server's limits.
    static handshakeBounds openingBounds();
    // The next byte of a connection that may stay silent while the tasks it started run: the
    // reads' bound (the idle time) is waited again while one still runs.
    uint8_t readByteWhileTasksRun();
    static std::vector<unsigned char> heartbeatBytes();
    void serveViewer(linkKind kind);
    void serveRemoteCommand();
    void serveRemoteRequests(bool several);
    void serveRemoteValues();

    // The scripts tasks that this session started and that still run.
    gthreadSynchCounter taskCounter;
    // Requests of those tasks sent to the peer and waiting for its answer.
    gqueue pending{glockRank::pendingRequests};
    gstr userName;
    std::atomic<bool> signedOnInHandshake{false};
    // The peer wants only alarm entries of the journal.
    std::atomic<int32_t> logOnlyAlarms{0};
    // Sign-ons refused on this session; too many end it.
    int32_t refusedSignOns = 0;
    // Set by the destructor to end a kind-5 watcher thread.
    std::atomic<int32_t> ending{0};
    // Reset while a kind-5 watcher thread runs; set once it has shut the socket.
    gevent watcherEnded{false, false};
    std::vector<glinkValueWatch> watchList;
    // The server's stop ended the session (81 sent or socket cut): nothing may make it live
    // again. Under the connection's lock.
    bool endedByServerStop = false;
    // A write failed and cut the socket. Under the connection's lock.
    bool writeHasFailed = false;
    // Admitted past the anonymous sessions' share: served only once signed on in its opening.
    bool onProbation = false;
    // A viewer past its opening, listed: its cut is journaled as it ends.
    std::atomic<bool> servingViewer{false};
    // Its outbox failed: the peer took nothing for the deadline, or left too much unread.
    std::atomic<bool> stoppedReading{false};

    std::unique_ptr<fsocketStream> socketLink;
    gbyteStream* link;
    uint32_t peer = 0;
    std::once_flag peerNameLooked;
    gstr peerComputerName;
};

// What a peer may run of the station's programs: nothing without a sign-on; with one, a
// program with SHOW_ALWAYS, or any other at the CONTROL level (level: the peer user's, 0 for
// none). A viewer's screen program and, where every kind signs on, a remote command.
bool linkPeerMayRun(bool signedOn, bool openToAll, int32_t level);

// ---- the server ----

// The bounds the server keeps to.
struct glinkServerLimits {
    int32_t sessions = 64;      // connections served at once; beyond, closed at once
    int32_t fromOneAddress = 8; // of those, from one peer address
    // Of those, sessions not signed on: from one address, and in all. Past the second a
    // connection is served only when it signs on in its opening, at once, so that the last
    // places are kept for followers that sign on: one whose kind is not asked to is closed
    // before its opening, and one still owing its sign-on gives its place to a newcomer when
    // all are taken. A configured follower gets a place whatever anonymous sessions hold: the
    // oldest of them is cut for it.
    int32_t anonymousFromOneAddress = 4;
    int32_t anonymousSessions = 48;
    std::vector<uint32_t> followers;
    // A viewer or remote-value peer that sends nothing for this long (its keep-alive comes every
    // second) is closed, and a remote request or command peer silent that long once its tasks
    // ended; 0: never.
    int32_t idleMs = 20000;
    // A viewer link hears that this console is alive this often, whatever else it is sent
    // (ms; 0: never).
    int32_t heartbeatMs = 1000;
    int32_t kindByteMs = 10000; // the first byte must come within this
    // What a peer owes of its opening (its kind, version and sign-on, a remote call, the watch
    // list) and a remote request once begun: each answer whole within this, however it is sent.
    // A viewer's operator who types the sign-on, within the anonymous share, has longer.
    int32_t openingMs = 5000;
    int32_t closeWaitMs = 500;      // the close waits this long for the sessions to end
    int32_t closeLastWordsMs = 300; // and then this long for the others' last messages to leave
    // What a peer may leave unread: beyond it, or when its socket takes nothing for the
    // deadline, its connection is cut and journaled once.
    gsocketOutbox::bounds outbox;
    // How long an ending session waits for its last messages to leave.
    int32_t lastWordsMs = 1000;
    // Keep-alive: a peer that vanished is noticed within about idle + interval * probes seconds.
    int32_t keepAliveIdle = 60;
    int32_t keepAliveInterval = 10;
    int32_t keepAliveProbes = 6;
};
glinkServerLimits& linkServerLimits();

// The limits a peer may change: "IdleSeconds", "OpeningSeconds", "AnonymousPerAddress",
// "AnonymousSessions", "Heartbeat" (1: on) and "Followers" (dotted addresses, comma-separated)
// under "Security".
// Missing or unreadable values keep the defaults.
void loadLinkServerSettings();

// The server's sessions become those that the registers and the journal write to, and the
// scripts' server statements reach it. Once, at start-up.
void installLinkServer();
// The server's listening socket on that port (0: any) of the listen address, with the options
// that its connections inherit; fsocketError when it cannot listen.
void listenForLinks(fsocket& listener, uint16_t port);
// The options the server gives an accepted connection; false when they could not be set.
bool keepLinkAlive(fsocket& socket);
// Starts the server thread unless one runs.
void startLinkServer();
// Stops the server thread and tells the listed sessions (81 to peers that know it, the others
// cut). A session accepted before the stop and listed after it is told as it enters the list.
void stopLinkServer();
// 1 while the server thread runs.
int32_t isLinkServerRunning();
// 34 to every viewer: the station closes.
void notifyStationClosing();
// Waits, bounded, for the listed sessions to end, cuts the rest and every other session, and
// returns once no session thread is left.
void closeLinkSessions();
// The server thread's body.
void runLinkServer(void* unused);
// Session threads that run, of every kind.
gthreadSynchCounter& linkSessionThreads();
