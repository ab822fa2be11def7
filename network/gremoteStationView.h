#pragma once
// A remote station as the windows see it: its name, how its link is doing, its alarm counts and
// the few settings they show, and the operator's commands on it, without the station's tables,
// threads and locks. A view is a pointer's worth, made where it is read, and only reads; the
// station stays while a counted reference (gremoteStationRef) or the station table holds it.
//
// Every read is of what the station keeps in atomics, or copies what it keeps under one of its
// own locks, taken here alone and held only for the copy: no read waits for a link writer that
// holds the station lock. Any thread; the commands on the user-interface thread.
#include <cstdint>
#include <vector>

#include "base/gstr.h"

class gremoteStation;
class gruntimeDialog;

// What the network window shows of a station's link: the address in use, the one being
// tried, and the station image's items expected and received.
struct glinkProgress {
    int32_t connectedIndex = -1;
    int32_t tryIndex = -1;
    int32_t totalItems = 0;
    int32_t receivedItems = 0;
};

// The choices kept with a viewed station under "Remote Stations\<name>" of the user's settings.
struct gremoteStationSettings {
    int32_t disconnectLevel = 0;
    int32_t useCachedStation = 0;
    int32_t useLocalImages = 0;
    int32_t logOnlyAlarms = 0;
};

class gremoteStationView {
public:
    // getStationLinkState's answers.
    enum linkState : int32_t { linkConnected = 0, linkDown = 1, linkEnded = 2 };
    // What a sign-on request became: written (the caller flushes), or refused here because
    // the peer would only take the password in clear and this computer does not allow it.
    enum class signOnSent { written, refusedHere, notConnected };

    // A remote station (not null, not localStation).
    explicit gremoteStationView(const gremoteStation& station) : station(&station) {}

    const gstr& name() const;
    // ---- the link ----
    bool ended() const;
    // The entry whose link is up (-1 while none), the entry tried (-1: idle).
    int32_t connectedEntry() const;
    int32_t tryEntry() const;
    bool staysDisconnected() const;
    // Consistent in itself: no entry tried while one is up, no items while none is tried.
    glinkProgress linkProgress() const;
    // Raised each time the link is established: a sign-on answer belongs to the link it was
    // asked on.
    int32_t linkEstablishments() const;
    // The version the computer gave in the link's opening.
    int32_t peerVersion() const;
    // ---- the computers, the settings ----
    int32_t computerCount() const;
    // The names shown for the computer entries, one each (copied under the station lock).
    std::vector<gstr> computerNames() const;
    int32_t disconnectLevel() const;
    // ---- what the computer says ----
    int32_t alarmCount() const;
    int32_t unacknowledgedCount() const;
    // The level of the user this console signed on with there (0: none).
    int32_t userLevel() const;
    // 1 when a register of the station is in error, 0 when none, -1 when the station lock is
    // busy (a link writer holds it): the caller keeps what it knew.
    int valuesInError() const;
    bool hasRuntimeDialog(const gruntimeDialog* dialog) const;

private:
    const gremoteStation* station;
};

// ---- the operator's commands on a remote station ----
// Disconnect (connectNow false) or reconnect from the first computer (true), remembered with
// the station.
void disconnectStation(gremoteStation& station, bool connectNow);
// The station removed, and its settings forgotten.
void removeAndForgetStation(gremoteStation& station);
gremoteStationView::signOnSent sendStationSignOn(gremoteStation& station, const gstr& userName, const gstr& password);
// Tells the computer that this console's user signs off; false while the link is down.
bool sendStationSignOff(gremoteStation& station);

// 0 connected, 1 not connected, 2 ended (linkConnected, linkDown, linkEnded). For
// localStation: 0 while a station of this computer is open, else 1.
int32_t getStationLinkState(const gremoteStation* station);

// The value of a station reference that stands for this computer's own station: the address of
// one idle object that no list holds and no reference counts, so that it equals no other station
// and is a pointer the language allows to form and compare.
extern gremoteStation localStationMark;
inline gremoteStation* const localStation = &localStationMark;

// The local station's generation: raised when the station opens or closes and when its
// unacknowledged-alarm count moves between zero and non-zero.
int32_t getLocalStationGeneration();
void advanceLocalStationGeneration();
// Raised only when the local station opens or closes: the screens and registers read from it
// are still there while this number has not moved.
int32_t getLocalStationOpening();
void advanceLocalStationOpening();
