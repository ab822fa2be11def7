#pragma once
// A request that one side of a computer link sends and whose answer it waits for. The sender
// queues it in the link's pending list, writes it and waits on its completion event; the
// link's receive loop completes it when the answer with the same number arrives, or cancels
// every pending request when the link ends. Either way the request leaves the list before its
// event is set, so the waiter owns it again once the event is seen, and the event is set once.
//
// Numbers on the wire are counters, never addresses: a request made without one takes the
// next of a program-wide 32-bit counter, and the pending list maps the number back to it.
#include <cstdint>

#include "base/gbyteStream.h"
#include "base/glinkCode.h"
#include "base/glockOrder.h"
#include "base/gqueue.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "network/gremoteStationRef.h"

class glinkChannel;

class glinkRequest {
public:
    glinkRequest(int32_t id, int32_t code) : id(id), code(code) {}
    explicit glinkRequest(int32_t code) : id(newId()), code(code) {}
    virtual ~glinkRequest() = default;
    glinkRequest(const glinkRequest&) = delete;
    glinkRequest& operator=(const glinkRequest&) = delete;

    // The next request number: never 0, wrapping after 2^32 numbers.
    static int32_t newId();
    // The code byte a peer of that version knows: 41 to 49 reach peers of 510 and below as 13.
    static uint8_t codeByteFor(int32_t code, int32_t peerVersion);

    // Writes the code byte and the number; subclasses write their payload after it.
    virtual void transmitState(gbyteStream& stream);

    // Reads the answer's payload, the number already read; nothing in the base.
    virtual void onReply(gbyteStream& stream);
    // The request will get no answer (the link ended); subclasses record a failed result.
    virtual void onFailure();

    // Its place in the pending list of the link it was sent on.
    gqueueObject pending{this};
    // Held by the sender for the whole exchange, so that one request is in flight once.
    gmutex lock{glockRank::linkRequest};
    // The number the answer repeats.
    int32_t id;
    int32_t code;
    // Manual reset, created set: the sender resets it before sending.
    gevent completion{false, false};

    // Sends the request on the session and waits, without limit, until the answer came or the
    // session ended. The console quitting, or a session not open, fails it at once without
    // touching the pending list. Locks: the request's, the session's, then the list's.
    void execute(glinkChannel& session);
    // Sends it without waiting for an answer (none is awaited).
    void send(glinkChannel& session);

private:
    // Under the connection's lock: transmits, or records the failure of a write.
    bool transmitOn(glinkChannel& session);
};

// A request with two texts after the number (a message, a question, a text input).
class glinkTwoStringRequest : public glinkRequest {
public:
    glinkTwoStringRequest(int32_t id, int32_t code, gstr first, gstr second)
        : glinkRequest(id, code), first(std::move(first)), second(std::move(second))
    {}
    void transmitState(gbyteStream& stream) override;

    gstr first;
    gstr second;
};

// A request that arrived on one link (the origin) and is passed on to the session of the
// computer on whose behalf the local task runs (the relay handler); the answer from there goes
// back to the origin under the origin's number.
class glinkObjectRequest : public glinkRequest {
public:
    glinkObjectRequest(glinkChannel* relayHandler, gremoteStation* origin, int32_t id, int32_t code)
        : glinkRequest(id, code), relayHandler(relayHandler), origin(origin)
    {}

    // True when no answer is expected.
    virtual bool isOneWay() { return false; }
    // As it arrived from the origin, its code byte already read: the origin's number, then the
    // payload (none in the base).
    virtual void readRequest(gbyteStream& stream);
    // The answer for the origin: the code byte and the origin's number, then its payload.
    virtual void writeAnswer(gbyteStream& stream);

    // Passes the request on (sent when one-way, else executed), then, while the origin's link
    // is up, writes the answer there. A write failure shuts the origin's link. On the task's
    // own thread.
    void relay();

    glinkChannel* relayHandler;
    gremoteStationRef origin;
    int32_t peerId = 0;
};

// Sets a variable of the program that started a remote command: its name, then the value by
// its kind. The answer is one byte, non-zero when the peer set it.
class glinkSetParentVariableRequest : public glinkRequest {
public:
    enum class valueForm { none, text, number, boolean };

    explicit glinkSetParentVariableRequest(gstr name) : glinkRequest(linkCode::setCallerVariable), name(std::move(name)) {}
    void transmitState(gbyteStream& stream) override;
    void onReply(gbyteStream& stream) override;
    void onFailure() override { wasSet = false; }

    gstr name;
    valueForm form = valueForm::none;
    gstr text;
    double number = 0;
    bool boolean = false;
    bool wasSet = false;
};

// The answer to one pending request: reads its number, then, under the list's mutex, unlinks
// the oldest request with that number, lets it read the answer from the same stream and sets
// its event. Throws fsocketError::badData, leaving the list as it was, when none has that
// number; an error while the request reads propagates once the request, unlinked, has been
// told it failed and its event set.
void completeLinkRequest(gqueue& pendingList, gbyteStream& stream);

// The link ended: every pending request, oldest first, is unlinked, told it failed and its
// event set.
void cancelLinkRequests(gqueue& pendingList);
