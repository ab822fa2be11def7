/*
 * Sends messages on a connection: post() and postBytes() both go through postLocked(), which
 * checks the state, writes and flushes under one hold of the lock.
 */
#include "base/glinkConnection.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"

template <typename writer>
bool glinkConnection::postLocked(int32_t wantedState, const writer& write)
{
    gmutexLock hold(connectionLock);
    const int32_t now = state.load();
    // anyState passes even a dropped connection, anyLiveState passes 1 and -1 but not 0, and other
    // values need an exact match.
    const bool wanted = wantedState == anyState || (wantedState == anyLiveState ? now != dropped : now == wantedState);
    if (!wanted)
        return false;
    try {
        write(stream());
        stream().flush();
        return true;
    } catch (fsocketError) {
        state = dropped;
        closeSocket();
        return false;
    }
}

bool glinkConnection::post(int32_t wantedState, const std::function<void(gbyteStream&)>& write)
{
    return postLocked(wantedState, write);
}

bool glinkConnection::postBytes(int32_t wantedState, const unsigned char* bytes, size_t count)
{
    return postLocked(wantedState, [&](gbyteStream& stream) { stream.writeBytes(bytes, static_cast<int32_t>(count)); });
}
