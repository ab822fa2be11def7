#pragma once
// What a task needs of the computer link: the session of the computer it works for, the
// requests it asks that computer and waits for, and the objects the link hands a task that
// waits in a remote call. The link implements them; tests give recording fakes.
#include <cstdint>

#include "base/gbyteStream.h"
#include "base/glinkConnection.h"
#include "base/gsyncObjects.h"

class sclTask;

// One question a task asks the computer it works for (a message, a Yes/No, a text input, a
// variable of the calling program) and its answer.
class sclLinkRequest {
public:
    explicit sclLinkRequest(int32_t code) : code(code) {}
    virtual ~sclLinkRequest() = default;

    // The payload after the code byte and the request number, which the session writes.
    virtual void writePayload(gbyteStream& stream) = 0;
    // The answer's payload after its code byte and number.
    virtual void readAnswer(gbyteStream& stream) = 0;
    // Not sent (the session was closed, the console is quitting) or the session ended before
    // the answer came: the request records its failed result.
    virtual void failed() = 0;

    const int32_t code;
};

// The task posts its messages on the session (glinkConnection::post, in any live state), so
// that those of the session's thread and of its tasks never interleave; a dropped session
// takes none.
class sclLinkSession : public virtual glinkConnection {
public:
    ~sclLinkSession() override = default;
    // Sends the request under the number and waits for its answer or its failure; a session
    // that is no longer connected fails it at once.
    virtual void execute(sclLinkRequest& request, int32_t number) = 0;
    // Sends the request under the number without waiting: no answer comes for it. A session
    // that is no longer connected fails it at once.
    virtual void send(sclLinkRequest& request, int32_t number) = 0;
    // The task that the session counted is being freed.
    virtual void taskEnded() = 0;
};

// An object that the link delivers to a task waiting in a remote call: the output of the
// remote program or a request of it that the calling computer's user must answer.
class sclRemoteEvent {
public:
    virtual ~sclRemoteEvent() = default;
    // On the waiting task's thread.
    virtual void process(sclTask& task) = 0;
};
