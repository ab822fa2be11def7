/*
 * Carries numbered requests over a link and pairs each answer with its waiter. execute lists the
 * request, writes it and waits on its event; completeLinkRequest or cancelLinkRequests, working on
 * the same list, unlinks it, lets it record the result and sets the event. send skips both the
 * list and the wait. relay uses one or the other to pass a request on, then answers the origin.
 */
#include "network/glinkRequest.h"

#include <atomic>

#include "network/glinkChannel.h"
#include "network/gremoteStation.h"
#include "script/sclThreadTask.h"

namespace {
std::atomic<uint32_t> lastId{0};
}

int32_t glinkRequest::newId()
{
    // The increment is atomic, so threads asking at once get different numbers; after 4294967295
    // the counter wraps to 0, which is passed over.
    uint32_t id;
    do
        id = ++lastId;
    while (id == 0);
    return static_cast<int32_t>(id);
}

uint8_t glinkRequest::codeByteFor(int32_t code, int32_t peerVersion)
{
    if (peerVersion <= 510 && code >= linkCode::informationMessage && code <= 49)
        return linkCode::olderMessage;
    return static_cast<uint8_t>(code);
}

void glinkRequest::transmitState(gbyteStream& stream)
{
    stream.writeByte(codeByteFor(code, stream.version));
    stream.writeInt32(id);
}

void glinkRequest::onReply(gbyteStream&) {}

void glinkRequest::onFailure() {}

bool glinkRequest::transmitOn(glinkChannel& session)
{
    // A request that was not taken stays pending: the session's end fails it and ends the wait.
    return session.post(glinkConnection::anyLiveState, [&](gbyteStream& stream) { transmitState(stream); });
}

void glinkRequest::execute(glinkChannel& session)
{
    if (!sclThreadTask::mayStart()) {
        onFailure();
        return;
    }
    // Kept through the wait at the end, so that a second thread executing this request cannot
    // reset the event under the first.
    gmutexLock exchange(lock);
    {
        // Held across the listing and the post (it is recursive): the answer cannot come before
        // the request is listed.
        gmutexLock writing(session.lock());
        if (session.state.load() != glinkConnection::dropped) {
            // Reset before the listing: once listed, the request can be completed or cancelled,
            // and a later reset would erase that signal and leave the wait without end.
            completion.reset();
            {
                gmutexLock listed(session.pendingRequests().mutex);
                pending.queue(session.pendingRequests());
            }
            transmitOn(session);
        } else {
            // The event stays set: the wait below ends at once.
            onFailure();
        }
    }
    completion.wait();
}

void glinkRequest::send(glinkChannel& session)
{
    if (!sclThreadTask::mayStart()) {
        onFailure();
        return;
    }
    gmutexLock writing(session.lock());
    if (session.state.load() == glinkConnection::dropped)
        onFailure();
    else
        transmitOn(session);
}

void glinkTwoStringRequest::transmitState(gbyteStream& stream)
{
    glinkRequest::transmitState(stream);
    first.writeTo(stream);
    second.writeTo(stream);
}

void glinkObjectRequest::readRequest(gbyteStream& stream) { peerId = stream.readInt32(); }

void glinkObjectRequest::writeAnswer(gbyteStream& stream)
{
    stream.writeByte(codeByteFor(code, stream.version));
    // The origin's number, not id, which names this request on the relay's link.
    stream.writeInt32(peerId);
}

void glinkObjectRequest::relay()
{
    if (relayHandler) {
        // execute returns only once the answer or a failure is recorded, so writeAnswer below
        // finds the result in place.
        if (isOneWay())
            send(*relayHandler);
        else
            execute(*relayHandler);
    } else {
        onFailure();
    }
    gremoteStation* station = origin.station;
    if (!station || station == localStation)
        return;
    station->post([&](gbyteStream& out) { writeAnswer(out); });
}

void glinkSetParentVariableRequest::transmitState(gbyteStream& stream)
{
    glinkRequest::transmitState(stream);
    name.writeTo(stream);
    switch (form) {
    case valueForm::text: text.writeTo(stream); break;
    case valueForm::number: stream.writeDouble(number); break;
    case valueForm::boolean: stream.writeByte(boolean ? 1 : 0); break;
    case valueForm::none: break;
    }
}

void glinkSetParentVariableRequest::onReply(gbyteStream& stream) { wasSet = stream.readByte() != 0; }

void completeLinkRequest(gqueue& pendingList, gbyteStream& stream)
{
    // The number is read before the lock: a slow peer never holds up the senders.
    const int32_t number = stream.readInt32();
    gmutexLock hold(pendingList.mutex);
    for (gqueueObject* link = pendingList.oldest; link; link = link->newer) {
        auto* request = link->get<glinkRequest>();
        if (request->id != number)
            continue;
        // Unlinked before its event is set, since the waiter may destroy the request, and its
        // place in the list with it, on waking.
        link->remove();
        try {
            request->onReply(stream);
        } catch (fsocketError) {
            // Unlinked, the session's end would no longer find it: the waiter learns here that
            // its answer never came whole.
            request->onFailure();
            request->completion.set();
            throw;
        }
        request->completion.set();
        return;
    }
    // A request passed to send was never listed, so an answer with its number ends here as well.
    throw fsocketError::badData;
}

void cancelLinkRequests(gqueue& pendingList)
{
    gmutexLock hold(pendingList.mutex);
    // The head is read afresh each round, as the previous request may be gone once its event is
    // set.
    while (gqueueObject* link = pendingList.oldest) {
        auto* request = link->get<glinkRequest>();
        link->remove();
        request->onFailure();
        request->completion.set();
    }
}
