/*
 * Keeps the process-wide list of connections that read registers from other computers, and spreads
 * what arrives on a connection to the references it serves. findRemoteValueConnection shares a
 * live connection or appends a new one and enters the subscriber in it; the connection's thread
 * then writes the subscriptions, and each answer is matched by register name and handed to the
 * matching references. The list's mutex guards membership; stopRemoteValueConnections takes it in
 * two separate stretches around its waits for the threads.
 */
#include "network/gremoteValueConnections.h"

#include <algorithm>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gjournalSink.h"
#include "base/glinkCode.h"
#include "base/glockOrder.h"
#include "base/gqueue.h"
#include "base/grequest.h"
#include "network/glinkLossPace.h"
#include "network/gremoteStation.h"
#include "registers/gregister.h"
#include "registers/gregisterReference.h"

namespace {
gqueue& connections()
{
    // Never destroyed: a connection thread may still look at it while static objects go.
    static gqueue& list = *new gqueue(glockRank::remoteValueConnections);
    return list;
}

// Reads through to the link and keeps what it read, so that a value read once can be handed
// again to the other references of the same register.
class recordingReader : public gbyteStream {
public:
    // The link's version is copied so that code choosing a format by version parses the same
    // layout through the recorder as from the link itself.
    explicit recordingReader(gbyteStream& link) : link(link) { version = link.version; }
    void writeRaw(const void*, int32_t) override { throw fsocketError::badData; }
    void readRaw(void* buffer, int32_t count) override
    {
        // The bytes are recorded after the read returns, so an exception from the link adds
        // nothing to seen.
        link.readRaw(buffer, count);
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        seen.insert(seen.end(), bytes, bytes + count);
    }

    gbyteStream& link;
    std::vector<unsigned char> seen;
};

}

void gremoteValueLinkLostRequest::execute()
{
    for (gregisterReference* reference : connection.values().served())
        reference->linkLost();
}

gremoteStation& findRemoteValueConnection(const std::vector<uint32_t>& addresses, gregisterReference& subscriber)
{
    gqueue& list = connections();
    gmutexLock lock(list.mutex);
    gremoteStation* found = nullptr;
    for (gqueueObject* at = list.oldest; at && !found; at = at->newer) {
        gremoteStation* connection = at->get<gremoteStation>();
        if (!connection->hasEnded() && connection->computers().addressList() == addresses)
            found = connection;
    }
    if (!found) {
        found = new gremoteStation;
        // The addresses are set before the connection joins the list, so that a later search finds
        // an entry it can compare.
        found->computers().setAddresses(addresses);
        found->values().joinConnections(list);
    }
    // Done with the mutex still held, since the references of a connection are filled and emptied
    // under it.
    found->values().serve(subscriber);
    return *found;
}

std::vector<gremoteStation*> listRemoteValueConnections()
{
    gqueue& list = connections();
    gmutexLock lock(list.mutex);
    std::vector<gremoteStation*> out;
    for (gqueueObject* at = list.oldest; at; at = at->newer)
        out.push_back(at->get<gremoteStation>());
    // A snapshot of bare pointers: they are good until stopRemoteValueConnections deletes the
    // connections.
    return out;
}

void writeRemoteValueSubscriptions(gremoteStation& connection, gbyteStream& stream)
{
    for (gregisterReference* reference : connection.values().served())
        reference->writeSubscription(stream);
    stream.writeByte(watchListEnd);
}

void receiveRemoteValueUpdate(gremoteStation& connection, int32_t code, const gstr& name, gbyteStream& stream)
{
    if (code != linkCode::registerValue && code != linkCode::registerError && code != linkCode::operatorMask)
        throw fsocketError::badData;
    // The readers are gathered before any of them is touched, so that a mismatch of kinds further
    // down the list throws while no register has changed yet.
    std::vector<gregisterReference*> readers;
    for (gregisterReference* reference : connection.values().served()) {
        if (reference->registerName.compareNoCase(name) != 0)
            continue;
        if (!readers.empty() && reference->referenceKind() != readers.front()->referenceKind())
            throw fsocketError::badData;
        readers.push_back(reference);
    }
    if (readers.empty())
        throw fsocketError::badData;
    if (code != linkCode::registerValue) {
        for (gregisterReference* reference : readers)
            reference->receiveUpdate(code, stream);
        return;
    }
    // The first reader decides how many bytes the value takes, and the others replay exactly
    // those. With three readers and a value of 6 bytes, the link gives its 6 bytes once and two
    // memory streams repeat them.
    recordingReader first(stream);
    readers.front()->receiveUpdate(code, first);
    for (size_t i = 1; i < readers.size(); ++i) {
        gmemoryStream again;
        again.version = stream.version;
        again.setBytes(first.seen.data(), first.seen.size());
        readers[i]->receiveUpdate(code, again);
    }
}

void reportRemoteValueLinkLost(gremoteStation& connection)
{
    // A connection that stopRemoteValueConnections has marked ended is about to forget its
    // references, so they are not told.
    if (connection.hasEnded())
        return;
    (new gremoteValueLinkLostRequest(connection))->queue(grequestWait::senderWaits);
}

void journalRemoteValues(gremoteStation& connection, const gstr& computer, remoteValuesNews news, int32_t brokenLinks)
{
    constexpr int blindText = 60459;
    constexpr int backText = 60460;
    constexpr int renamedText = 60461;
    constexpr int othersText = 60462;
    // A line stays readable: the registers past these are counted.
    constexpr size_t namedAtMost = 8;
    const std::vector<gregisterReference*>& references = connection.values().served();
    gstr names("");
    for (size_t i = 0; i < references.size() && i < namedAtMost; ++i) {
        const gregisterReference& reference = *references[i];
        if (i > 0)
            names.append(", ");
        // Names equal but for letter case are written once; otherwise the loaded pattern gets
        // both.
        if (reference.fedRegisterName().compareNoCase(reference.registerName) == 0)
            names.append(reference.fedRegisterName());
        else
            names.appendFormat(gstr::loaded(renamedText), reference.fedRegisterName(), reference.registerName);
    }
    // With 11 references the line names 8, and the pattern gets 3 as the number left over.
    if (references.size() > namedAtMost) {
        gstr count("");
        count.appendInteger(static_cast<int32_t>(references.size() - namedAtMost));
        gstr listed;
        listed.appendFormat(gstr::loaded(othersText), names, count);
        names = listed;
    }
    gstr line;
    line.appendFormat(gstr::loaded(news == remoteValuesNews::blind ? blindText : backText), computer, names);
    if (news == remoteValuesNews::back)
        line = glinkLossPace::withBrokenLinks(line, brokenLinks);
    writeForwardedJournalEntry(line, news == remoteValuesNews::blind ? plogKind::fault : plogKind::recovered);
}

void stopRemoteValueConnections()
{
    gqueue& list = connections();
    std::vector<gremoteStation*> ending;
    {
        gmutexLock lock(list.mutex);
        for (gqueueObject* at = list.oldest; at; at = at->newer)
            ending.push_back(at->get<gremoteStation>());
    }
    // All are marked before the wait begins, so that their threads can finish side by side instead
    // of one after another.
    for (gremoteStation* connection : ending) {
        connection->markEnded();
        connection->link().raiseRequest();
    }
    // The threads read the references until they leave; the wait handles the user-interface
    // thread's events meanwhile.
    remoteValueThreadCount().waitForZero(gtimeout::forever);
    for (gremoteStation* connection : ending) {
        connection->waitUntilUnused(gtimeout::forever);
        connection->settleUses();
    }
    gmutexLock lock(list.mutex);
    for (gremoteStation* connection : ending) {
        // The references are dropped and the place in the list given up before the delete, so the
        // list holds no deleted connection.
        connection->values().forget();
        connection->values().leaveConnections();
        delete connection;
    }
}
