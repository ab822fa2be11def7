// The opening of a link from both ends. The first byte picks the side and its choices: any
// bytes are a server's to this console's client (kind 2 with its station's settings, kinds 3
// and 6), or a client's to this console's server (its kind byte first, with or without a
// demanded sign-on). Each run either ends or throws one of the stream's errors (a cancelled
// sign-on on the client side); nothing else may happen, whatever the bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "fuzzRun.h"
#include "network/glinkHandshake.h"
#include "network/gnetworkSecurity.h"
#include "network/gremoteStation.h"
#include "network/gsignOn.h"
#include "platform/clock.h"

namespace {
// The peer's bytes to read; what this side writes goes nowhere.
class scriptedPeer : public gbyteStream {
public:
    scriptedPeer(const uint8_t* data, size_t size) : data(data), size(size) {}
    void writeRaw(const void*, int32_t) override {}
    void readRaw(void* buffer, int32_t n) override
    {
        if (n < 0 || static_cast<size_t>(n) > size - position)
            throw fsocketError::endOfFile;
        std::memcpy(buffer, data + position, static_cast<size_t>(n));
        position += static_cast<size_t>(n);
    }
    bool inputWaiting() override { return position < size; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

class scriptedSession : public ghandshakeSession {
public:
    explicit scriptedSession(gbyteStream& peer) : peer(peer) {}
    gbyteStream& stream() override { return peer; }
    void boundReads(int32_t) override {}
    gstr peerAddress() override { return gstr("127.0.0.9"); }

private:
    gbyteStream& peer;
};

// The delays of refused sign-ons pass at once: every look moves the clock by a second.
class racingClock : public gclock {
public:
    uint32_t tickCount() override { return ticks += 1000; }
    gfileTime now() override { return 133000000000000000LL + static_cast<gfileTime>(ticks) * 10000; }
    uint32_t longestBlindWait() override { return 0; }
    uint32_t ticks = 0;
};
racingClock fastClock;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeRunFolder("fuzz_handshake", true);
    gclock::install(&fastClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    scriptedPeer peer(data + 1, size - 1);
    resetSignOn();
    try {
        if (choice & 0x80) {
            ConnectAuthentication = choice & 1;
            scriptedSession session(peer);
            const linkKind kind = readLinkKind(peer);
            switch (kind) {
            case linkKind::olderViewer:
            case linkKind::viewer:
                if (answerViewerHandshake(session, kind) == handshakeEnd::served)
                    readLogOnlyAlarms(session);
                break;
            case linkKind::remoteCommand:
            case linkKind::remoteValues:
                answerVersionHandshake(session, (choice >> 1) & 1 ? versionSignOn::demanded : versionSignOn::none);
                break;
            default: break;
            }
        } else {
            gremoteStationSettings settings;
            settings.useCachedStation = choice & 1;
            settings.useLocalImages = (choice >> 1) & 1;
            settings.logOnlyAlarms = (choice >> 2) & 1;
            gremoteStation station(settings);
            station.computers().setComputerCount(1);
            station.computers().setAddress(0, 0x0900007F); // 127.0.0.9 as held for a socket address
            station.link().setTryEntry(0);
            switch ((choice >> 3) & 3) {
            case 0: openRemoteCommandLink(station, peer); break;
            case 1: openRemoteValueLink(station, peer); break;
            default: openViewerLink(station, peer); break;
            }
        }
    } catch (fsocketError e) {
        FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile || e == fsocketError::signOnCancelled);
    }
    ConnectAuthentication = 0;
    return 0;
}
