#pragma once
// A computer's station as this console sees it through the link. References to it
// (gremoteStationRef) are counted, so the station is deleted only once nobody points into it.
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/gbyteStream.h"
#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gqueue.h"
#include "base/gsyncObjects.h"
#include "base/gthread.h"
#include "registers/gregister.h"
#include "screens/gscreen.h"
#include "definition/gsignOnState.h"

class gregisterReference;

class gremoteStation : public gnamedObject {
public:
    gremoteStation() = default;
    ~gremoteStation() override = default;

    // The station lock: writers on the link stream hold it from a message's first byte to its
    // flush; link-state changes take it too.
    gmutex lock;
    // The references that point into the station; closing waits for 0.
    gthreadSynchCounter useCount;
    // Raised together each time the link is established; references remember them to notice
    // that the station changed since they last looked.
    std::atomic<int32_t> linkEstablishments{0};
    std::atomic<int32_t> objectGeneration{0};
    // The station's own screens and registers as loaded over the link, found by name; the
    // same typed tables as the local station's, so its objects are built alike.
    jhashTypedTable<gscreen> screens{20};
    jhashTypedTable<gregister> registers{100};
    // The computer's action levels and signed-on user, for the checks of its screens.
    gsignOnState levels{0};
    // Names its station image used before they came (a screen a control leads to); the image
    // is refused when some never come.
    int32_t forwardReferences = 0;

    // Set while the link's socket is connected, cleared when the link ends; under the lock.
    std::atomic<bool> connected{false};
    // The link's stream while connected (null otherwise); written under the lock only.
    gbyteStream* linkStream = nullptr;

    // A remote-value connection (network/gremoteValueConnections.h): its place in the list, the
    // computer's addresses in the order they are tried, the mark that it has ended, and the
    // references it serves (not owned; the station's model outlives them in the list).
    gqueueObject valueConnectionLink{this};
    std::vector<uint32_t> addresses;
    std::atomic<bool> ended{false};
    std::vector<gregisterReference*> remoteValues;

    void noteLinkEstablished()
    {
        ++linkEstablishments;
        ++objectGeneration;
    }
};

// The value of a station reference that stands for this computer's own station.
inline gremoteStation* const localStation = reinterpret_cast<gremoteStation*>(~uintptr_t(0));

// The local station's generation: raised when the station opens or closes and when its
// unacknowledged-alarm count moves between zero and non-zero.
int32_t getLocalStationGeneration();
void advanceLocalStationGeneration();
