#pragma once
// A NETWORK control: opens a screen of a station named by STATION and SCREEN, this computer's
// station or a linked computer's. Both names are required. The control is not sent to linked
// computers (its station names mean nothing there).
//
// This computer's station is the one whose station file is open, named by the file's name
// without its extension, in any letter case ("pompe" for /srv/pompe.stn); it is found before
// any linked computer's station of the same name, and opening one of its screens takes no
// station lock. Linked computers' stations come from the installed directory.
//
// Opening (run, on the user-interface thread) shows in place, through the message boxes:
// 59050 for a station that does not exist, 59051 for a linked station whose link is down,
// 59052 for a station without that screen.
#include <cstdint>

#include "base/gstr.h"
#include "network/gremoteStationRef.h"
#include "screens/gwindowDefinition.h"

class gremoteStation;

// The linked computers' stations by name; the link subsystem installs it.
class gstationDirectory {
public:
    virtual ~gstationDirectory() = default;
    // The station of that name, or null; counted before another thread may take it away.
    virtual gremoteStationRef find(const gstr& name) = 0;
    // 0 while the station's link is up; the caller holds the station's lock.
    virtual int32_t linkState(gremoteStation& station) = 0;

    // The directory in force; null until installed (then only this computer's station exists).
    static gstationDirectory* current();
    // Installs a directory (null: none); returns the previous one.
    static gstationDirectory* install(gstationDirectory* directory);
};

class gstationScreenWindow : public gwindowDefinition {
public:
    static constexpr int textNoStation = 59050;
    static constexpr int textLinkDown = 59051;
    static constexpr int textNoScreen = 59052;

    using gwindowDefinition::gwindowDefinition;

    gstr stationName; // STATION; empty until given
    gstr screenName;  // SCREEN; empty until given

    // STATION and SCREEN: once each (4), one non-empty item (else 3).
    int setAttribute(int32_t token, const gstr& value) override;
    // Both names, and the window definition's bounds.
    int isComplete() override;
    // Opens the named screen, or says why it cannot.
    void run() override;
    int isTransmitted() const override { return 0; }
    void writeTo(gbyteStream&) const override {}
    void readFrom(gbyteStream& stream) override { readDefinition(stream); }

    // The name under which this computer's station is found; empty while no station is open.
    static gstr localStationName();
};
