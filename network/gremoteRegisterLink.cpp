/*
 * Ties local registers to a station on another computer, or to one register there, and turns what
 * that station reports into local register state. Links enter one shared list when their defaults
 * are set. Resolving attaches each to its station by name or marks it as having none, and a flag
 * then lets later station and request calls through until the links are released. Where both
 * mutexes are needed, remoteLinksMutex is taken before the list's own.
 */
#include "network/gremoteRegisterLink.h"

#include <memory>

#include "base/glockOrder.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "network/glistRequest.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationTable.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/grequestPropagateState.h"

namespace {
gqueue& networkRegisterLinks()
{
    // Never destroyed: links leave it from the station model's destruction.
    static gqueue& list = *new gqueue(glockRank::networkRegisterLinks);
    return list;
}

// A null name means not given yet. A value that does not parse leaves it null, so a later valid
// one is still accepted.
int setNameOnce(gstr& name, const gstr& value)
{
    if (!name.isNull())
        return setter::givenTwice;
    gstr item;
    if (!parseOneItem(value, item))
        return setter::badValue;
    name = std::move(item);
    return setter::accepted;
}
}

gremoteRegisterLink::~gremoteRegisterLink()
{
    gmutexLock lock(networkRegisterLinks().mutex);
    link.remove();
}

int gremoteRegisterLink::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSTATION: return setNameOnce(stationName, value);
    case kwREGISTER: return setNameOnce(registerName, value);
    default: return gparseObject::setAttribute(token, value);
    }
}

// Without a register name the link stands for the station as a whole, and only then is retrigger
// set. The owner test keeps a second call from queuing the link twice.
void gremoteRegisterLink::setDefaults()
{
    gregister& reg = owner.owner;
    if (registerName.isNull())
        reg.retrigger = 1;
    reg.countsInTotals = 0;
    {
        gmutexLock lock(networkRegisterLinks().mutex);
        if (!link.owner)
            link.queue(networkRegisterLinks());
    }
    gparseObject::setDefaults();
}

// The register name may be missing; the station name may not.
int gremoteRegisterLink::isComplete() { return !stationName.isNull() && gparseObject::isComplete() ? 1 : 0; }

// The first that holds wins: masked, in error, active, normal. A masked register returns at once,
// its other flags unread. With active 1, changed 0 and acknowledged 1, no new state is set: the
// register is only acknowledged, then unmasked.
void gremoteRegisterLink::applyRegisterState(int32_t active, int32_t acknowledged, int32_t inError, int32_t masked,
                                             int32_t changed)
{
    gregister& reg = owner.owner;
    if (masked) {
        reg.setAutoMasked(maskState::masked);
        return;
    }
    if (inError) {
        reg.setError(registerError::raised, registerNews::told);
    } else if (active) {
        if (changed)
            owner.setState(1, 0, 1);
        if (acknowledged)
            reg.acknowledge();
    } else {
        owner.setState(0, 0, 1);
    }
    reg.setAutoMasked(maskState::unmasked);
}

// Masks and errors are left alone here. An alarm with changed 0 and unacknowledged 0 only
// acknowledges.
void gremoteRegisterLink::applyStationAlarms(int32_t inAlarm, int32_t unacknowledged, int32_t changed)
{
    if (!inAlarm) {
        owner.setState(0, 0, 1);
        return;
    }
    if (changed)
        owner.setState(1, 0, 1);
    if (!unacknowledged)
        owner.owner.acknowledge();
}

gregister& gremoteRegisterLink::followingRegister() { return owner.owner; }

// Copies the pointers, oldest first, so callers can walk them without holding the list's mutex.
// The copy does not keep the links alive.
std::vector<gremoteRegisterLink*> listNetworkRegisterLinks()
{
    gqueue& list = networkRegisterLinks();
    gmutexLock lock(list.mutex);
    std::vector<gremoteRegisterLink*> out;
    for (gqueueObject* at = list.oldest; at; at = at->newer)
        out.push_back(at->get<gremoteRegisterLink>());
    return out;
}

void resolveRegisterLinks()
{
    auto unknownStation = std::make_unique<glinkErrorRequest>(glinkErrorRequest::masked);
    std::vector<std::unique_ptr<grequest>> states;
    {
        gmutexLock hold(remoteLinksMutex);
        gremoteStationTable& table = remoteStationTable();
        for (gremoteRegisterLink* link : listNetworkRegisterLinks()) {
            // Stations leave the table on this thread only: the pointer holds for the call. One
            // the operator removed waits there for its threads to end: it is as good as gone.
            gremoteStation* station = table.find(link->stationName);
            if (station && !station->hasEnded())
                station->attachNetworkObject(link);
            else
                unknownStation->add(link);
        }
        // Set under the mutex and after the attaching, so a call that was waiting for the mutex
        // finds every link already placed.
        registerLinksResolved = 1;
        for (const gremoteStationRef& station : table.stations())
            station.station->collectLinkState(states);
    }
    // Queued after the mutex is released, the masking first, then the collected states from last
    // to first.
    unknownStation.release()->queue(grequestWait::senderGoesOn);
    for (auto at = states.rbegin(); at != states.rend(); ++at)
        at->release()->queue(grequestWait::senderGoesOn);
}

void releaseRegisterLinks()
{
    gmutexLock hold(remoteLinksMutex);
    for (const gremoteStationRef& station : remoteStationTable().stations())
        station.station->releaseNetworkObjects(gremoteStation::releaseCause::stationClosed);
    registerLinksResolved = 0;
}

void moveMatchingEntriesToStation(gremoteStation& station)
{
    gmutexLock hold(remoteLinksMutex);
    // Nothing is lost by returning: resolving goes through the whole list itself.
    if (!registerLinksResolved)
        return;
    auto attached = std::make_unique<glinkErrorRequest>(glinkErrorRequest::errorUntilValue);
    for (gremoteRegisterLink* link : listNetworkRegisterLinks()) {
        if (link->stationName.compareNoCase(station.name) != 0)
            continue;
        station.attachNetworkObject(link);
        attached->add(link);
    }
    // Queued under the mutex: a state that the station's link hands over meanwhile comes after.
    attached.release()->queue(grequestWait::senderGoesOn);
}

int32_t addListToRequest(glistRequest& request, const std::vector<gremoteRegisterLink*>& links)
{
    gmutexLock hold(remoteLinksMutex);
    if (!registerLinksResolved)
        return 0;
    request.add(links);
    return static_cast<int32_t>(links.size());
}

// Returns how many followers were added, so three in the chain give 3. Zero also means the links
// are not resolved, with the request untouched.
int32_t addListToRequest(grequestPropagateState& request, const gregister& followed)
{
    gmutexLock hold(remoteLinksMutex);
    if (!registerLinksResolved)
        return 0;
    int32_t added = 0;
    for (gregisterFollower* follower = followed.followers; follower; follower = follower->nextFollower, ++added)
        request.addFollower(follower);
    return added;
}
