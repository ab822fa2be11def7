#pragma once
// One connection of the computer link as those who write on it see it: a link server's session
// (the registers, the journal, the sign-on, link requests and tasks all write to it). Every
// message goes through post(): under the connection's lock, while the connection is in the
// state the writer wants, the message is written whole and flushed, and its stream hands it to
// the connection's outbox, so the writer never waits for the peer. A message the connection
// refuses (its peer fell behind, or it is gone) drops the connection and shuts its socket; the
// connection's reader then ends it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/glockOrder.h"
#include "base/gsyncObjects.h"

class gbyteStream;

class glinkConnection {
public:
    // What the connection's peer receives.
    enum : int32_t {
        dropped = 0,
        loggedOn = 1,   // broadcasts to every logged-on computer
        following = -1, // subscriber messages of the registers it follows
        // For post(): whatever the connection does, as long as it is not dropped.
        anyLiveState = 2,
        // For post(): whatever its state; the connection's own thread during its opening.
        anyState = 3,
    };

    virtual ~glinkConnection() = default;

    // The connection's lock, the one name of it for every interface its session implements:
    // post() holds it from a message's first byte to its post, and the connection's state
    // changes under it. Rank connection of base/glockOrder.h.
    gmutex& lock() { return connectionLock; }
    // Changed under the lock; read without it only as a hint.
    std::atomic<int32_t> state{dropped};

    // Its version is the peer's protocol version.
    virtual gbyteStream& stream() = 0;
    // After a refused message (the lock is held): the socket is shut, so that the reader ends
    // the connection.
    virtual void closeSocket() = 0;

    // True when the message was posted.
    bool post(int32_t wantedState, const std::function<void(gbyteStream&)>& write);
    // The connection's own thread, holding none of its locks, between the messages of a long
    // series that it alone sends (a viewer's full states after its opening): waits while the
    // peer has a window's worth still to take, so that the series never passes the bound that
    // cuts a peer which stopped reading. False once the connection failed.
    virtual bool awaitRoom() { return true; }
    // The same for a message already written for a peer of this connection's version: one
    // change to many connections is written once and its bytes posted to each.
    bool postBytes(int32_t wantedState, const unsigned char* bytes, size_t count);

private:
    gmutex connectionLock{glockRank::connection};
    template <typename writer>
    bool postLocked(int32_t wantedState, const writer& write);
};
