#include "base/glinkConnection.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"

bool glinkConnection::post(int32_t wantedState, const std::function<void(gbyteStream&)>& write)
{
    gmutexLock hold(connectionLock);
    const int32_t now = state.load();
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
