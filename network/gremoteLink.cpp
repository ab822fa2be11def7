#include "network/gremoteLink.h"

#include <algorithm>

#include "base/fsocketError.h"
#include "network/glinkDeadlineWatch.h"
#include "network/glinkHandshake.h"
#include "network/gremoteStation.h"
#include "platform/clock.h"

gremoteLink::~gremoteLink() { linkDeadlines().disarm(socket); }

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

glinkClientBounds& linkClientBounds()
{
    static glinkClientBounds bounds;
    return bounds;
}

bool gremoteLink::serverAnswers(uint32_t address)
{
    const glinkClientBounds& bounds = linkClientBounds();
    // Closed under the station lock, as the link's socket is.
    struct closing {
        gremoteLink& link;
        ~closing()
        {
            gmutexLock hold(link.station.lock());
            link.probe.close();
        }
    } closedAfter{*this};
    try {
        probe.bind(0, true);
        // A request raised before the bind found nothing to shut.
        if (requestRaised())
            return true;
        if (!probe.connect(address, linkPort, static_cast<int32_t>(bounds.connectMs)))
            return requestRaised();
        probe.setReceiveTimeout(static_cast<int32_t>(bounds.probeMs));
        gmemoryStream opening;
        opening.writeByte(static_cast<uint8_t>(linkKind::remoteValues));
        opening.writeInt32(gbyteStream::ownVersion);
        opening.flush();
        probe.send(opening.bytes(), static_cast<int32_t>(opening.size()));
        uint8_t answer[4];
        probe.receiveSome(answer, sizeof answer);
        return true;
    } catch (fsocketError failure) {
        // Its close is an answer: only a process that runs closes a connection it accepted.
        return failure == fsocketError::connectionLost || requestRaised();
    }
}

void gremoteLink::connectTo(uint32_t address)
{
    // Disarmed before the socket goes: the watch never shuts the next connection for this one.
    linkDeadlines().disarm(socket);
    wholeDeadline = false;
    stopOutbox();
    socket.close();
    forgetInput();
    socket.bind(0, true);
    if (!socket.connect(address, linkPort, static_cast<int32_t>(linkClientBounds().connectMs)))
        throw fsocketError::cannotConnect;
    owes(serverOwes::opening);
}

void gremoteLink::owes(serverOwes what)
{
    const glinkClientBounds& bounds = linkClientBounds();
    if (!socket.isOpen())
        return;
    owed = what;
    // Each read's bound, and the deadline of what is owed whole (0: none).
    struct owedBounds {
        uint32_t read;
        uint32_t whole;
    };
    owedBounds owedNow{0, 0};
    switch (what) {
    case serverOwes::opening: owedNow = {bounds.silenceMs, bounds.openingMs}; break;
    case serverOwes::verdict: owedNow = {bounds.signOnVerdictMs, bounds.signOnVerdictMs}; break;
    case serverOwes::image: owedNow = {bounds.silenceMs, bounds.imageWindowMs}; break;
    case serverOwes::stream: owedNow = {bounds.silenceMs, 0}; break;
    case serverOwes::nothing:
    case serverOwes::whenItLikes: break;
    }
    imageWindowBytes = 0;
    if (owedNow.whole > 0) {
        owesWholeWithin(owedNow.whole);
    } else {
        linkDeadlines().disarm(socket);
        wholeDeadline = false;
    }
    if (what == serverOwes::nothing)
        return;
    try {
        socket.setReceiveTimeout(static_cast<int32_t>(owedNow.read));
    } catch (fsocketError) {
        // The socket is already gone: the next read says so.
    }
}

void gremoteLink::owesWholeWithin(uint32_t ms)
{
    wholeDue = gclock::current().tickCount() + ms;
    wholeDeadline = linkDeadlines().arm(socket, ms);
}

bool gremoteLink::deadlineOverran() const
{
    return wholeDeadline && static_cast<int32_t>(gclock::current().tickCount() - wholeDue) >= 0;
}

void gremoteLink::imageBytesCame(int32_t n)
{
    if (owed != serverOwes::image || n <= 0)
        return;
    imageWindowBytes += static_cast<uint32_t>(n);
    const glinkClientBounds& bounds = linkClientBounds();
    if (imageWindowBytes < bounds.imageLeastBytes)
        return;
    imageWindowBytes = 0;
    owesWholeWithin(bounds.imageWindowMs);
}

bool gremoteLink::fillWindow()
{
    const int32_t before = inputHeld();
    const bool filled = fsocketStream::fillWindow();
    imageBytesCame(inputHeld() - before);
    return filled;
}

void gremoteLink::readRaw(void* buffer, int32_t n)
{
    if (owed != serverOwes::image) {
        fsocketStream::readRaw(buffer, n);
        return;
    }
    // Pieces smaller than the stream's window go through it (and through fillWindow).
    constexpr int32_t piece = 32 * 1024;
    auto* to = static_cast<unsigned char*>(buffer);
    do {
        const int32_t part = std::min(n, piece);
        fsocketStream::readRaw(to, part);
        to += part;
        n -= part;
    } while (n > 0);
}

bool gremoteLink::moveToNextEntry(bool requested)
{
    // The first entry from that one on that is not set aside; -1 when none.
    auto firstOpen = [this](int32_t from) {
        for (int32_t i = std::max(from, 0); i < station.computerCount(); ++i)
            if (!isSetAside(i))
                return i;
        return -1;
    };
    if (!requested) {
        const int32_t next = firstOpen(tryEntry() + 1);
        if (next != -1) {
            setTryEntry(next);
            return false;
        }
    }
    const int32_t first = firstOpen(0);
    setTryEntry(first);
    return !requested && first != -1;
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
    linkDeadlines().disarm(socket);
    stopOutbox();
    socket.close();
    forgetInput();
    flush();
}

void gremoteLink::raiseRequest()
{
    requestFlag = true;
    shut();
    probe.shutdown();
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
