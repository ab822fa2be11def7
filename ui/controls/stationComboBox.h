#pragma once
// The station chooser: "(Locale)" for this computer first, then the remote stations whose
// link has not ended, sorted by name in the user's collation, letter case aside. Each entry holds a counted
// reference to its station (localStation for this computer), so a station stays alive while
// the chooser lists it, even once it leaves the table; the references go with the box.
// User-interface thread.
#include <cstdint>
#include <functional>

#include "ui/controls/ownerComboBox.h"

class gremoteStation;

class CStationComboBox : public COwnerComboBox {
public:
    explicit CStationComboBox(QWidget* parent = nullptr);
    ~CStationComboBox() override;

    // Lists the stations; with onlyLocalSignOn, only those where this console has a user
    // signed on. "(Locale)" comes first when includeLocal is set or a station is open here,
    // and, with onlyLocalSignOn, only while a user is signed on at this console itself. The
    // station of the main window's active screen is selected, else the first entry.
    void fill(int includeLocal, int onlyLocalSignOn);
    // The selected entry's station, localStation for this computer; null when none.
    gremoteStation* getSelectedStation() const;
    gremoteStation* stationAt(int index) const;
    // Selects the station's entry; false (the selection kept) when it has none.
    bool selectStation(const gremoteStation* station);

    // The user chose another entry.
    std::function<void()> choiceChanged;

protected:
    void OnChoice() override;

private:
    void releaseEntries();
};
