/*
 * Fills four check boxes from two live states and two stored settings, and carries them back when
 * the page is applied. A click only marks the page as modified: nothing reaches the running
 * program or the settings before OnApply. The security levels are looked at once, as the page
 * opens, and decide only which boxes are greyed.
 */
#include "ui/dialogs/advancedPreferencesPage.h"

#include "base/gdateTime.h"
#include "base/gsettings.h"
#include "definition/gsignOnState.h"
#include "drivers/jserialPort.h"
#include "resources/dialogs.h"

namespace {
constexpr const gsetting& redundantConnect = setting(gsettingPlace::profile, "RedundantConnect");
constexpr const gsetting& showLocalOnly = setting(gsettingPlace::profile, "ShowLocalOnly");
}

CAdvancedPreferencesPage::CAdvancedPreferencesPage() : gpropertyPage(dialogTemplateOrEmpty(iddAdvancedPreferences)) {}

CAdvancedPreferencesPage::~CAdvancedPreferencesPage() = default;

bool CAdvancedPreferencesPage::OnInitDialog()
{
    // The first two boxes show what is in force now, the other two what is stored.
    checkItem(idSlowPolling, isSlowPolling());
    checkItem(idUseGMT, useGMT.load());
    checkItem(idRedundantConnect, readSetting(redundantConnect) != 0);
    checkItem(idShowLocalOnly, readSetting(showLocalOnly) != 0);
    const gsignOnState& levels = localSecurityLevels();
    if (!levels.allows(actionDiagnostics))
        enableItem(idSlowPolling, false);
    if (!levels.reaches(userLevelAdministrator))
        enableItem(idUseGMT, false);
    return true;
}

void CAdvancedPreferencesPage::OnApply()
{
    // The four boxes are written back whether they were changed or not; a greyed one still holds
    // the value loaded at opening.
    const bool slow = isChecked(idSlowPolling);
    const bool universal = isChecked(idUseGMT);
    const bool redundant = isChecked(idRedundantConnect);
    const bool localOnly = isChecked(idShowLocalOnly);
    setSlowPolling(slow);
    useGMT = universal;
    writeSetting(setting(gsettingPlace::settings, "SlowPolling"), slow ? 1 : 0);
    writeSetting(setting(gsettingPlace::settings, "UseGMT"), universal ? 1 : 0);
    writeSetting(redundantConnect, redundant ? 1 : 0);
    writeSetting(showLocalOnly, localOnly ? 1 : 0);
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
