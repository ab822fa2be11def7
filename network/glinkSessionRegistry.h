#pragma once
// Where the link server keeps its sessions, under one lock (rank sessionRegistry of
// base/glockOrder.h): every admitted session of every kind, which the limits count and the
// close cuts; the listed ones (viewers and remote-value peers) that the registers, the journal
// and a stop of the server post to, in the order they were listed; the sessions that the
// sign-on tells of every change; and what peers may write into the journal: the pace of the lines
// about their ends and refusals, and the budget of the lines about what they did.
//
// The lock is held while a visit runs, so a visit only posts (which never waits for a peer)
// or shuts a socket. It is recursive: a visit may journal, which forwards to the listed sessions.
#include <cstdint>
#include <functional>
#include <vector>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "base/gtimeout.h"
#include "network/gpeerActionBudget.h"
#include "network/gpeerLinePace.h"
#include "registers/gregisterLinkSession.h"

class glinkSession;
class gsignOnSession;
struct glinkServerLimits;

class glinkSessionRegistry : public gregisterLinkSessions {
public:
    enum class kind {
        all,    // admitted, of every kind, in the order admitted
        listed, // viewers and remote-value peers, in the order listed
        viewer,
        remoteValues,
    };
    struct admission {
        bool admitted = false;
        // Past the anonymous sessions' share: served only once signed on in its opening.
        bool onProbation = false;
    };

    // Whether one more connection from the session's address stays within the limits; it is
    // counted among all sessions and among the session threads (linkSessionThreads) when so,
    // and the deadline of its opening starts.
    // Every new connection is anonymous until it signs on. A configured follower gets a place
    // whatever anonymous sessions hold: the oldest of them is cut for it. Where every place is
    // taken, the oldest session still owing its sign-on past the anonymous share is cut for any
    // newcomer, so that peers that never sign on cannot keep the last places from those that
    // do (one that signs on at once is done long before newcomers make it the oldest).
    admission admit(glinkSession& session, const glinkServerLimits& limits);
    // Lists a viewer (whom the sign-on tells from then on too) or a remote-value peer. A stop
    // of the server that went by since its admission is told to it now.
    void list(glinkSession& session, kind as);
    // Out of the lists and of the sign-on's: nothing posts to it from now on.
    void unlist(glinkSession& session);
    // Out of the count of all sessions: it holds no place any more.
    void remove(glinkSession& session);

    // Visits the sessions of that kind under the lock.
    void forEach(kind which, const std::function<void(glinkSession&)>& visit);
    // The registers' view: the listed sessions.
    void forEachSession(const std::function<void(gregisterLinkSession&)>& visit) override;

    // The sessions the sign-on tells: the listed viewers, and any other a test lists there.
    void listForSignOn(gsignOnSession& session);
    void unlistForSignOn(gsignOnSession& session);
    void forEachSignOnListener(const std::function<void(gsignOnSession&)>& visit);

    // Whether a line about a peer of that address is written now, for that reason, and what it
    // tells of those not written (gpeerLinePace): paced in time, whatever the peer does between.
    gpeerLinePace::verdict paceLine(uint32_t address, peerLine why);
    // Whether a line about what a peer of that address did here is written, within its
    // address's budget (gpeerActionBudget), and the count to tell before it.
    gpeerActionBudget::verdict offerActionLine(uint32_t address, uint32_t lineBytes);
    // A connection from that address ended; the server's sessions all did: the counts of lines
    // not written that are to be told now.
    gpeerActionBudget::untold actionLinesEnded(uint32_t address);
    std::vector<gpeerActionBudget::untold> actionLinesClosed();
    // Every address and reason as if no line had been written (tests).
    void forgetPacedLines();

    // The session was cut to make room for another (admit).
    bool wasCut(const glinkSession& session);

    // The server stopped: counted, and told to every listed session.
    void serverStopped();
    // True once no session is listed, within the time-out.
    bool waitUntilNoneListed(gtimeout timeout);

private:
    struct place {
        glinkSession* session;
        uint32_t address;
        bool follower;
        // Past the anonymous sessions' share: served only once signed on in its opening.
        bool onProbation;
        // Cut to make room for another: on its way out, it holds no place.
        bool cut;
        uint32_t stopsWhenAdmitted;
    };
    struct listing {
        glinkSession* session;
        kind as;
    };

    gmutex lock{glockRank::sessionRegistry};
    std::vector<place> admitted;
    std::vector<listing> listedSessions;
    std::vector<gsignOnSession*> signOnListeners;
    gpeerLinePace pacedLines;
    gpeerActionBudget actionLines;
    gthreadSynchCounter listedCount;
    uint32_t stops = 0;
};

glinkSessionRegistry& linkSessions();
