#pragma once
// The "Avancées" page of the preferences (dialog 1549): slower operation of the serial ports,
// universal time in the journal and the schedules, the "Brancher à" dialog for several
// computers, and the search for consoles kept to the local network. Applying sets them at
// once and stores the first two under the program's "Settings", the others in the profile's.
// Slowing the ports takes the "DiagnosticsLevel" of the security levels, and universal time
// an administrator; below that their boxes are greyed. User-interface thread.
#include <cstdint>

#include "ui/qt/propertysheet.h"

constexpr uint32_t iddAdvancedPreferences = 1549;

class CAdvancedPreferencesPage : public gpropertyPage {
public:
    enum : uint32_t {
        idSlowPolling = 1276,
        idUseGMT = 1278,
        idRedundantConnect = 1284,
        idShowLocalOnly = 1290,
    };

    CAdvancedPreferencesPage();
    ~CAdvancedPreferencesPage() override;

protected:
    bool OnInitDialog() override;
    void OnApply() override;
    bool OnControlNotify(uint32_t controlId, uint32_t code) override;
};
