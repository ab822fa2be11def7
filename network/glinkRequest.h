#pragma once
// A request that one side of a computer link sends and whose answer it waits for. The sender
// queues it in the link's pending list, writes it and waits on its completion event; the
// link's receive loop completes it when the answer with the same number arrives, or cancels
// every pending request when the link ends. Either way the request leaves the list before its
// event is set, so the waiter owns it again once the event is seen, and the event is set once.
#include <cstdint>

#include "base/gbyteStream.h"
#include "base/gqueue.h"
#include "base/gsyncObjects.h"

class glinkRequest {
public:
    glinkRequest(int32_t id, int32_t code) : id(id), code(code) {}
    virtual ~glinkRequest() = default;
    glinkRequest(const glinkRequest&) = delete;
    glinkRequest& operator=(const glinkRequest&) = delete;

    // Reads the answer's payload, the number already read; nothing in the base.
    virtual void onReply(gbyteStream& stream);
    // The request will get no answer (the link ended); subclasses record a failed result.
    virtual void onFailure();

    // Its place in the pending list of the link it was sent on.
    gqueueObject pending{this};
    // Held by the sender for the whole exchange, so that one request is in flight once.
    gmutex lock;
    // The number the answer repeats.
    int32_t id;
    int32_t code;
    // Manual reset, created set: the sender resets it before sending.
    gevent completion{false, false};
};

// The answer to one pending request: reads its number, then, under the list's mutex, unlinks
// the oldest request with that number, lets it read the answer from the same stream and sets
// its event. Throws fsocketError::badData, leaving the list as it was, when none has that
// number; an error while the request reads propagates with the request already unlinked and
// its event not set.
void completeLinkRequest(gqueue& pendingList, gbyteStream& stream);

// The link ended: every pending request, oldest first, is unlinked, told it failed and its
// event set.
void cancelLinkRequests(gqueue& pendingList);
