#include "ui/dialogs/advancedPreferencesPage.h"

#include "base/gdateTime.h"
#include "base/gregistryKey.h"
#include "definition/gsignOnState.h"
#include "drivers/jserialPort.h"
#include "resources/dialogs.h"

namespace {
gregistryKey programSettings() { return gregistryKey(gstr("Settings")); }
gregistryKey profileSettings() { return gregistryKey::profileSection(gstr("Settings")); }
}

CAdvancedPreferencesPage::CAdvancedPreferencesPage() : gpropertyPage(dialogTemplateOrEmpty(iddAdvancedPreferences)) {}

CAdvancedPreferencesPage::~CAdvancedPreferencesPage() = default;

bool CAdvancedPreferencesPage::OnInitDialog()
{
    checkItem(idSlowPolling, isSlowPolling());
    checkItem(idUseGMT, useGMT.load());
    checkItem(idRedundantConnect, profileSettings().readInt(gstr("RedundantConnect"), 0) != 0);
    checkItem(idShowLocalOnly, profileSettings().readInt(gstr("ShowLocalOnly"), 0) != 0);
    const gsignOnState& levels = localSecurityLevels();
    if (!levels.allows(actionDiagnostics))
        enableItem(idSlowPolling, false);
    if (!levels.reaches(userLevelAdministrator))
        enableItem(idUseGMT, false);
    return true;
}

void CAdvancedPreferencesPage::OnApply()
{
    const bool slow = isChecked(idSlowPolling);
    const bool universal = isChecked(idUseGMT);
    const bool redundant = isChecked(idRedundantConnect);
    const bool localOnly = isChecked(idShowLocalOnly);
    setSlowPolling(slow);
    useGMT = universal;
    programSettings().writeInt(gstr("SlowPolling"), slow ? 1 : 0);
    programSettings().writeInt(gstr("UseGMT"), universal ? 1 : 0);
    profileSettings().writeInt(gstr("RedundantConnect"), redundant ? 1 : 0);
    profileSettings().writeInt(gstr("ShowLocalOnly"), localOnly ? 1 : 0);
}

bool CAdvancedPreferencesPage::OnControlNotify(uint32_t controlId, uint32_t code)
{
    switch (controlId) {
    case idSlowPolling:
    case idUseGMT:
    case idRedundantConnect:
    case idShowLocalOnly:
        if (code == notifyClicked)
            setModified();
        return true;
    default: return gpropertyPage::OnControlNotify(controlId, code);
    }
}
