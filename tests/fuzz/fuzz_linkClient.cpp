// What another computer sends to this console's link client, from any bytes. The first byte
// picks the reader: the receive loop of a remote station loaded from a fixed station image (the
// image of the station opened at start), on an interactive link or a remote-command link, with
// a window poster that only counts what is posted; or the reader of a remote-value connection
// whose references are that station's NETWORK2 sources. Each run ends by throwing one of the
// stream's errors (the bytes run out, or the loop refuses them); nothing else may happen.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gstr.h"
#include "fuzzRun.h"
#include "network/gremoteStation.h"
#include "network/gremoteValueConnections.h"
#include "network/gstationImage.h"
#include "platform/windowpost.h"
#include "station/gstationReader.h"
#include "support/stationTablesDoor.h"

namespace {
std::vector<uint8_t> image;

const char* const station = R"(SCREEN Vue
    TITLE "Vue"
    BOUNDS 0,0,199,99
END
BISTATE_REG B
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER X
    END
END
DIGITAL_REG D
    LEVEL NONE
    SOURCE NETWORK2
        ADDRESS 127.0.0.1
        REGISTER Y
    END
END
ANALOG_REG A
    LEVEL NONE
    ELEMENTS 2
END
STRING_REG S
    LEVEL NONE
END
)";

// The windows: every post is counted and its payload freed, as a window that handles nothing.
class countingPoster : public gwindowPoster {
public:
    bool post(gwindowHandle, gwindowMessage) override
    {
        ++posted;
        return true;
    }
    int64_t send(gwindowHandle, gwindowMessage) override
    {
        ++posted;
        return 0;
    }
    int32_t removePosted(gwindowHandle, uint32_t) override { return 0; }
    bool isWindow(gwindowHandle) override { return true; }
    void invalidate(gwindowHandle, const grect*) override {}
    std::atomic<int64_t> posted{0};
};
countingPoster poster;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    openRunStation(makeRunFolder("fuzz_linkClient", true), station);
    FUZZ_CHECK(listRemoteValueConnections().size() == 1);
    gmemoryStream out;
    transmitStationData(out, false);
    out.flush();
    image.assign(out.bytes(), out.bytes() + out.size());
    gwindowPoster::install(&poster);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    gmemoryStream peer;
    peer.setBytes(data + 1, size - 1);
    if (choice & 2) {
        gremoteStation& connection = *listRemoteValueConnections().front();
        try {
            connection.receiveRemoteValues(peer);
        } catch (fsocketError e) {
            FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile || e == fsocketError::linkEnded);
        }
        drainRequestQueue();
        return 0;
    }
    gremoteStation remote;
    remote.name = gstr("Distante");
    remote.computers().setComputerCount(1);
    remote.computers().setAddress(0, 0x0900007F);
    remote.link().setTryEntry(0);
    remote.allowUserInterface(true);
    gmemoryStream stationImage;
    stationImage.setBytes(image.data(), image.size());
    remote.receiveStationData(stationImage, false, stationImage.readByte());
    {
        gmutexLock hold(stationLockOf(remote));
        remote.markLinkUp(0, &peer);
    }
    try {
        remote.link().receiveMessages((choice & 1) ? gremoteLink::receiveMode::remoteCommand : gremoteLink::receiveMode::station);
    } catch (fsocketError e) {
        FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile || e == fsocketError::linkEnded ||
                   e == fsocketError::connectionLost);
    }
    {
        gmutexLock hold(stationLockOf(remote));
        remote.markLinkDown();
    }
    remote.dropLinkedObjects();
    return 0;
}
