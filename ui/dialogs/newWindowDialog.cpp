/*
 * Fills a list with a station's screens and lets OK work only while there is something to open.
 * Initialisation puts the list in place of the template's control and starts the timer whose ticks
 * keep both current. Choosing a station goes through listStation, and opening a screen ends the
 * dialog.
 */
#include "ui/dialogs/newWindowDialog.h"

#include "base/gwindowMessages.h"
#include "network/gremoteStationView.h"
#include "resources/dialogs.h"
#include "ui/controls/screenListBox.h"
#include "ui/controls/stationComboBox.h"

namespace {
constexpr uint32_t idRefreshTimer = timerNewWindowRefresh;
constexpr uint32_t idOk = 1;
}

CLocalNewWindowDialog::CLocalNewWindowDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddLocalNewWindow), parent) {}

CLocalNewWindowDialog::CLocalNewWindowDialog(const gdialogTemplate& dialogTemplate, gwindow* parent)
    : gdialog(dialogTemplate, parent)
{}

CLocalNewWindowDialog::~CLocalNewWindowDialog() = default;

bool CLocalNewWindowDialog::OnInitDialog()
{
    auto* made = new CScreenListBox;
    // When the replacement fails, the new control is deleted here, list stays null and no timer
    // starts; OnOK and OnTimer then return at once.
    if (!replaceItem(idScreenList, made)) {
        delete made;
        return true;
    }
    list = made;
    list->doubleClicked = [this] { OnOK(); };
    if (dialogTemplate().id == iddLocalNewWindow)
        listStation(localStation);
    setTimer(idRefreshTimer, refreshMilliseconds);
    return true;
}

void CLocalNewWindowDialog::listStation(gremoteStation* station) { enableItem(idOk, list && list->fill(station) == 1); }

void CLocalNewWindowDialog::OnOK()
{
    if (!list)
        return;
    if (list->openSelected() == 1) {
        endDialog(1);
        return;
    }
    // A station that changed was listed again: OK follows what the list offers now.
    enableItem(idOk, list->isEnabled() && list->screenAt(0) != nullptr);
}

void CLocalNewWindowDialog::OnTimer(uint32_t timerId)
{
    if (timerId != idRefreshTimer || !list)
        return;
    // A negative result means OK stays as it is; 1 enables it and 0 disables it.
    const int refilled = list->tick();
    if (refilled >= 0)
        enableItem(idOk, refilled == 1);
}

CNewWindowDialog::CNewWindowDialog(gwindow* parent) : CLocalNewWindowDialog(dialogTemplateOrEmpty(iddNewWindow), parent) {}

CNewWindowDialog::~CNewWindowDialog() = default;

bool CNewWindowDialog::OnInitDialog()
{
    auto* made = new CStationComboBox;
    if (!replaceItem(idStationCombo, made)) {
        delete made;
        return CLocalNewWindowDialog::OnInitDialog();
    }
    combo = made;
    combo->fill(0, 0);
    // The base creates the list, so it must run before the first listStation below, which would
    // otherwise only disable OK.
    CLocalNewWindowDialog::OnInitDialog();
    combo->choiceChanged = [this] { listStation(combo->getSelectedStation()); };
    listStation(combo->getSelectedStation());
    return true;
}
