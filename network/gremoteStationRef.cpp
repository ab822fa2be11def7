/*
 * Ties a remote station's use count to the life of its references: attach adds a use and detach
 * gives it back. Null and localStation pass through both uncounted. The link generation that
 * refresh copies is what linkedObjectsCurrent later compares with the current one.
 */
#include "network/gremoteStationRef.h"

#include "base/gjournalSink.h"
#include "network/gremoteStation.h"

gremoteStationRef::gremoteStationRef(gremoteStation* station) { attach(station); }

gremoteStationRef::gremoteStationRef(const gremoteStationRef& other) { attach(other.station); }

gremoteStationRef::~gremoteStationRef() { detach(); }

bool gremoteStationRef::isRemote() const { return station && station != localStation; }

void gremoteStationRef::attach(gremoteStation* to)
{
    station = to;
    if (isRemote())
        station->addUse();
    if (station)
        refresh();
}

void gremoteStationRef::detach()
{
    if (!isRemote())
        return;
    try {
        station->releaseUse();
    } catch (...) {
        // A count already at zero: the reference was not counted; nothing to give back.
        writeJournalEntry(describeCurrentException(), journalFaultKind);
    }
}

gremoteStation* gremoteStationRef::operator=(gremoteStation* to)
{
    // Without this test, assigning the same station again could give back its last use before
    // attach counts it anew.
    if (to != station) {
        detach();
        attach(to);
    }
    return station;
}

gremoteStationRef& gremoteStationRef::operator=(const gremoteStationRef& other)
{
    *this = other.station;
    return *this;
}

void gremoteStationRef::refresh()
{
    if (isRemote()) {
        linkGeneration = station->linkEstablishments();
        modelGeneration = station->objectGeneration();
    } else {
        linkGeneration = getLocalStationOpening();
        modelGeneration = getLocalStationGeneration();
    }
}

bool gremoteStationRef::linkedObjectsCurrent() const
{
    if (!station)
        return true;
    if (!isRemote())
        return linkGeneration == getLocalStationOpening();
    // A connected entry is not enough: copied at establishment 3, a link lost and made again
    // counts 4, and the answer is false.
    return station->link().connectedEntry() >= 0 && station->linkEstablishments() == linkGeneration;
}
