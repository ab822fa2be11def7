/*
 * Decides which connections get a place and keeps the lists through which others reach the
 * sessions. A session enters the admitted ones through admit; list adds it to the listed ones, and
 * a viewer to the sign-on listeners too; unlist and remove undo these steps. The entries are raw
 * pointers that visits dereference, so a session has to be out of them all before it is destroyed.
 * A counter of server stops, copied into each place, lets list find a stop that came between
 * admission and listing.
 */
#include "network/glinkSessionRegistry.h"

#include <algorithm>

#include "network/glinkSession.h"

glinkSessionRegistry& linkSessions()
{
    // Never destroyed: a session thread or a register may still reach it while the program exits.
    static glinkSessionRegistry& registry = *new glinkSessionRegistry;
    return registry;
}

// Counts the places, decides and records under one hold of the lock, so two connections cannot
// both take the last place. The per-address limits are not applied to a follower.
glinkSessionRegistry::admission glinkSessionRegistry::admit(glinkSession& session, const glinkServerLimits& limits)
{
    const uint32_t from = session.peerAddressValue();
    const bool follower = std::find(limits.followers.begin(), limits.followers.end(), from) != limits.followers.end();
    gmutexLock hold(lock);
    int32_t fromThere = 0;
    int32_t anonymousFromThere = 0;
    int32_t anonymous = 0;
    int32_t present = 0;
    place* oldestAnonymous = nullptr;
    place* oldestOnProbation = nullptr;
    for (place& other : admitted) {
        // A cut session keeps its entry until remove, so there may be more entries than
        // limits.sessions while it winds down.
        if (other.cut)
            continue;
        ++present;
        const bool same = other.address == from;
        fromThere += same ? 1 : 0;
        if (!other.session->isAnonymous())
            continue;
        ++anonymous;
        anonymousFromThere += same ? 1 : 0;
        // Entries are appended on admission, so the first match is the oldest. One follower is not
        // cut for another.
        if (!oldestAnonymous && !other.follower)
            oldestAnonymous = &other;
        // The place's onProbation stays set after a sign-on; the isAnonymous test above is what
        // spares those sessions.
        if (!oldestOnProbation && other.onProbation)
            oldestOnProbation = &other;
    }
    // Both candidates are anonymous, hence the decrement: with 49 anonymous sessions and a limit
    // of 48, the cut leaves 48 and the newcomer is still on probation.
    auto cut = [&](place& other) {
        other.cut = true;
        other.session->shutdownSocket();
        --anonymous;
    };
    admission result;
    if (follower) {
        if (present >= limits.sessions) {
            if (!oldestAnonymous)
                return result;
            cut(*oldestAnonymous);
        }
    } else {
        if (fromThere >= limits.fromOneAddress || anonymousFromThere >= limits.anonymousFromOneAddress)
            return result;
        if (present >= limits.sessions) {
            if (!oldestOnProbation)
                return result;
            cut(*oldestOnProbation);
        }
        result.onProbation = anonymous >= limits.anonymousSessions;
    }
    // From its first byte on, what the peer owes of its opening is owed whole, however it sends
    // it; armed before it is counted, so that whoever sees it counted sees its deadline run.
    session.answerDue(limits.openingMs);
    admitted.push_back({&session, from, follower, result.onProbation, false, stops});
    // Counted under the lock: a close that finds it among all sessions waits for its thread.
    ++linkSessionThreads();
    result.admitted = true;
    return result;
}

void glinkSessionRegistry::list(glinkSession& session, kind as)
{
    gmutexLock hold(lock);
    listedSessions.push_back({&session, as});
    ++listedCount;
    if (as == kind::viewer)
        signOnListeners.push_back(&session);
    // A stop that came during the opening did not find the session in the list.
    auto found = std::find_if(admitted.begin(), admitted.end(), [&](const place& p) { return p.session == &session; });
    // Admitted when stops was 2, then a stop makes it 3: the two differ, so the session is told
    // here. One listed before the stop was told by serverStopped.
    if (found != admitted.end() && found->stopsWhenAdmitted != stops)
        session.tellServerStopped();
}

void glinkSessionRegistry::unlist(glinkSession& session)
{
    gmutexLock hold(lock);
    const auto erased = std::erase_if(listedSessions, [&](const listing& l) { return l.session == &session; });
    // waitUntilNoneListed waits on this count, so a session that was never listed must not lower
    // it.
    if (erased)
        --listedCount;
    std::erase(signOnListeners, static_cast<gsignOnSession*>(&session));
}

void glinkSessionRegistry::remove(glinkSession& session)
{
    gmutexLock hold(lock);
    std::erase_if(admitted, [&](const place& p) { return p.session == &session; });
}

// A visit must not admit, list, unlist or remove: on the same thread the recursive lock lets it
// in, and the vector would change under the loop.
void glinkSessionRegistry::forEach(kind which, const std::function<void(glinkSession&)>& visit)
{
    gmutexLock hold(lock);
    if (which == kind::all) {
        for (const place& p : admitted)
            visit(*p.session);
        return;
    }
    for (const listing& l : listedSessions)
        if (which == kind::listed || which == l.as)
            visit(*l.session);
}

void glinkSessionRegistry::forEachSession(const std::function<void(gregisterLinkSession&)>& visit)
{
    forEach(kind::listed, [&](glinkSession& session) { visit(session); });
}

void glinkSessionRegistry::listForSignOn(gsignOnSession& session)
{
    gmutexLock hold(lock);
    signOnListeners.push_back(&session);
}

void glinkSessionRegistry::unlistForSignOn(gsignOnSession& session)
{
    gmutexLock hold(lock);
    std::erase(signOnListeners, &session);
}

void glinkSessionRegistry::forEachSignOnListener(const std::function<void(gsignOnSession&)>& visit)
{
    gmutexLock hold(lock);
    for (gsignOnSession* session : signOnListeners)
        visit(*session);
}

gpeerLinePace::verdict glinkSessionRegistry::paceLine(uint32_t address, peerLine why)
{
    gmutexLock hold(lock);
    return pacedLines.offer(address, why);
}

gpeerActionBudget::verdict glinkSessionRegistry::offerActionLine(uint32_t address, uint32_t lineBytes)
{
    gmutexLock hold(lock);
    return actionLines.offer(address, lineBytes);
}

gpeerActionBudget::untold glinkSessionRegistry::actionLinesEnded(uint32_t address)
{
    gmutexLock hold(lock);
    return actionLines.connectionEnded(address);
}

std::vector<gpeerActionBudget::untold> glinkSessionRegistry::actionLinesClosed()
{
    gmutexLock hold(lock);
    return actionLines.sessionsClosed();
}

void glinkSessionRegistry::forgetPacedLines()
{
    gmutexLock hold(lock);
    pacedLines.forget();
    actionLines.forget();
}

// Has to be asked before remove: once the entry is gone the answer is false.
bool glinkSessionRegistry::wasCut(const glinkSession& session)
{
    gmutexLock hold(lock);
    auto found = std::find_if(admitted.begin(), admitted.end(), [&](const place& p) { return p.session == &session; });
    return found != admitted.end() && found->cut;
}

void glinkSessionRegistry::serverStopped()
{
    gmutexLock hold(lock);
    ++stops;
    for (const listing& l : listedSessions)
        l.session->tellServerStopped();
}

// Waits without the lock, because unlist needs it to bring the count to zero.
bool glinkSessionRegistry::waitUntilNoneListed(gtimeout timeout) { return listedCount.waitForZero(timeout); }
