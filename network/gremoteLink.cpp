#include "network/gremoteLink.h"

#include <algorithm>

#include "base/fsocketError.h"
#include "network/gremoteStation.h"
#include "platform/clock.h"

void gremoteLink::markConnected(int32_t entry, gbyteStream* through)
{
    connectedIndex = entry;
    linkStream = through ? through : this;
    connected = true;
}

void gremoteLink::markDown()
{
    connectedIndex = -1;
    connected = false;
    linkStream = nullptr;
}

bool gremoteLink::writeMessage(const std::function<void(gbyteStream&)>& write)
{
    if (!connected.load() || !linkStream)
        return false;
    try {
        write(*linkStream);
        linkStream->flush();
        return true;
    } catch (fsocketError) {
        // The reader's next read fails and its thread takes the loss.
        shut();
        return false;
    }
}

void gremoteLink::connectTo(uint32_t address)
{
    stopOutbox();
    socket.close();
    forgetInput();
    socket.bind(0, true);
    if (!socket.connect(address, linkPort))
        throw fsocketError::cannotConnect;
}

bool gremoteLink::moveToNextEntry(bool requested)
{
    if (requested) {
        setTryEntry(0);
        return false;
    }
    if (tryEntry() >= station.computerCount() - 1) {
        setTryEntry(0);
        return true;
    }
    tryNextEntry();
    return false;
}

bool gremoteLink::post(const std::function<void(gbyteStream&)>& write, int32_t connection)
{
    gmutexLock hold(station.lock());
    if (connectedEntry() < 0 || (connection != anyConnection && station.linkEstablishments() != connection))
        return false;
    return writeMessage(write);
}

void gremoteLink::closeSocket()
{
    // Whatever a writer left unsent belonged to the link that is gone.
    gmutexLock hold(station.lock());
    stopOutbox();
    socket.close();
    forgetInput();
    flush();
}

void gremoteLink::raiseRequest()
{
    requestFlag = true;
    shut();
    linkWake.set();
}

bool gremoteLink::pause(uint32_t ms, const std::atomic<bool>& ended)
{
    // On the one clock, in steps no longer than it allows, so that a manual clock ends the
    // pause when moved; a request or the end wakes it at once.
    gclock& clock = gclock::current();
    const uint32_t start = clock.tickCount();
    pausing = true;
    struct pauseEnd {
        std::atomic<bool>& flag;
        ~pauseEnd() { flag = false; }
    } end{pausing};
    for (;;) {
        if (ended)
            return true;
        const uint32_t passed = clock.tickCount() - start;
        if (passed >= ms)
            return false;
        if (linkWake.wait(gtimeout(std::min(ms - passed, clock.longestBlindWait()))))
            return true;
    }
}

bool gremoteLink::waitForRequest(const std::atomic<bool>& ended)
{
    // Woken by the request once its writer has shut the link; the bound only covers a flag set
    // without a wake.
    for (;;) {
        if (ended)
            return false;
        linkWake.wait(gtimeout(100));
        if (requestFlag)
            return !ended;
    }
}

void gremoteLink::heartbeatCame(uint32_t silenceMs)
{
    if (heartbeatsSeen)
        return;
    heartbeatsSeen = true;
    try {
        socket.setReceiveTimeout(static_cast<int32_t>(silenceMs));
    } catch (fsocketError) {
        // The socket is already gone: the next read says so.
    }
}
