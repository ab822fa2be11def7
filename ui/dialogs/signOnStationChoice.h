#pragma once
// The station list (1060) of the sign-on and sign-off dialogs: "(Locale)" first, for this
// computer, then the remote stations that have not ended, sorted by name without regard to
// case. Each entry holds a counted reference, so a station removed meanwhile stays readable
// until the dialog ends (its link state then says it ended). User-interface thread.
#include <cstdint>
#include <vector>

#include "network/gremoteStationRef.h"

class gdialog;

class CSignOnStationChoice {
public:
    enum class scope {
        all,               // this computer and every remote station
        whereSignedOnHere, // only where this console has a user signed on
    };

    // Fills the dialog's list and selects the first entry.
    void fill(gdialog& dialog, uint32_t listId, scope which);
    int32_t count() const { return static_cast<int32_t>(entries.size()); }
    // The selected entry's station (localStation for this computer); null when none.
    gremoteStation* selected() const;

private:
    gdialog* owner = nullptr;
    uint32_t id = 0;
    std::vector<gremoteStationRef> entries;
};

// True while a user is signed on at this computer's own keyboard (not from another computer
// nor through a serial-bus port).
bool signedOnAtThisComputer();
