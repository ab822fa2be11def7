#pragma once
// A counted reference to a computer's station: null, this computer's own station
// (localStation), or a remote station whose use count stays one higher while referred to.
// The generations it copied tell its holder whether the station changed since.
#include <cstdint>

class gremoteStation;

class gremoteStationRef {
public:
    gremoteStationRef(gremoteStation* station = nullptr);
    gremoteStationRef(const gremoteStationRef& other);
    ~gremoteStationRef();

    // Re-points the reference; nothing when it already refers to that station.
    gremoteStation* operator=(gremoteStation* station);
    gremoteStationRef& operator=(const gremoteStationRef& other);

    // Re-reads the generations without touching the use count.
    void refresh();

    bool isRemote() const;
    // A linked station's screens and registers are current while the link that brought them
    // is up: what was read from it at the last refresh is still there while this holds. Once
    // the link goes they may stay shown, in error, until the next image replaces them (under
    // the station lock), and no new use may be made of them. This computer's station drops
    // them when it closes, and a new opening brings others.
    bool linkedObjectsCurrent() const;

    gremoteStation* station = nullptr;
    int32_t linkGeneration = 0; // for this computer's station: its opening
    int32_t modelGeneration = 0;

private:
    void attach(gremoteStation* to);
    void detach();
};
