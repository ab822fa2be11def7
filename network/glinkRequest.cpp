#include "network/glinkRequest.h"

void glinkRequest::onReply(gbyteStream&) {}

void glinkRequest::onFailure() {}

void completeLinkRequest(gqueue& pendingList, gbyteStream& stream)
{
    // The number is read before the lock: a slow peer never holds up the senders.
    const int32_t number = stream.readInt32();
    gmutexLock hold(pendingList.mutex);
    for (gqueueObject* link = pendingList.oldest; link; link = link->newer) {
        auto* request = link->get<glinkRequest>();
        if (request->id != number)
            continue;
        link->remove();
        request->onReply(stream);
        request->completion.set();
        return;
    }
    throw fsocketError::badData;
}

void cancelLinkRequests(gqueue& pendingList)
{
    gmutexLock hold(pendingList.mutex);
    while (gqueueObject* link = pendingList.oldest) {
        auto* request = link->get<glinkRequest>();
        link->remove();
        request->onFailure();
        request->completion.set();
    }
}
