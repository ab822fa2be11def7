/*
 * Shows the network switches as check marks and saves them as one set on OK. The two boxes that
 * depend on accepting connections are enabled or disabled by one method, run when the dialog opens
 * and at each click on the connection box.
 */
#include "ui/dialogs/networkSecurityDialog.h"

#include "network/gnetworkSecurity.h"
#include "resources/dialogs.h"

CNetworkSecurityDialog::CNetworkSecurityDialog(gwindow* parent) : gdialog(dialogTemplateOrEmpty(iddNetworkSecurity), parent) {}

CNetworkSecurityDialog::~CNetworkSecurityDialog() = default;

bool CNetworkSecurityDialog::OnInitDialog()
{
    const gnetworkSecuritySwitches now = currentNetworkSecurity();
    checkItem(idAllowConnect, now.allowConnect != 0);
    checkItem(idConnectAuthentication, now.connectAuthentication != 0);
    checkItem(idAllowSignOn, now.allowSignOn != 0);
    checkItem(idAllowRtsRequests, now.allowRtsRequests != 0);
    // Reads the connection box's mark, so it must come after the marks are set.
    enableConnectionBoxes();
    return true;
}

void CNetworkSecurityDialog::enableConnectionBoxes()
{
    // The RTS request box is left out here: it stays available whether or not connections are
    // accepted.
    const bool connecting = isChecked(idAllowConnect);
    enableItem(idConnectAuthentication, connecting);
    enableItem(idAllowSignOn, connecting);
}

bool CNetworkSecurityDialog::OnControlNotify(uint32_t controlId, uint32_t code)
{
    if (controlId == idAllowConnect && code == notifyClicked) {
        enableConnectionBoxes();
        return true;
    }
    return gdialog::OnControlNotify(controlId, code);
}

void CNetworkSecurityDialog::OnOK()
{
    // Each switch is saved as exactly 1 or 0, even if it was loaded as another nonzero value.
    gnetworkSecuritySwitches chosen;
    chosen.allowConnect = isChecked(idAllowConnect) ? 1 : 0;
    chosen.connectAuthentication = isChecked(idConnectAuthentication) ? 1 : 0;
    chosen.allowSignOn = isChecked(idAllowSignOn) ? 1 : 0;
    chosen.allowRtsRequests = isChecked(idAllowRtsRequests) ? 1 : 0;
    saveNetworkSecuritySettings(chosen);
    endDialog(1);
}
