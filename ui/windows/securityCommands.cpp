/*
 * Ties three menu commands to modal dialogs under one shared enabling rule. The handlers capture
 * nothing: the main frame is looked up when a command runs, the security levels when its item is
 * updated.
 */
#include "ui/windows/securityCommands.h"

#include "definition/gsignOnState.h"
#include "ui/qt/window.h"
#include "ui/dialogs/networkSecurityDialog.h"
#include "ui/dialogs/privilegesDialog.h"
#include "ui/dialogs/usersDialog.h"
#include "ui/windows/levelGate.h"
#include "ui/windows/mainFrame.h"

namespace {
void enableForAdministrator(gcommandUi& ui) { enableForLevel(ui, true, localSecurityLevels(), userLevelAdministrator); }

// The dialog is a local object, so each run starts from a fresh one.
template <class dialogClass>
void runDialog()
{
    dialogClass dialog(CMainFrame::getMainFrame());
    dialog.doModal();
}
}

void bindSecurityCommands(gcommandTarget& frame)
{
    frame.onCommand(idUserAccounts, [] { runDialog<CUsersDialog>(); });
    frame.onCommand(idUserPrivileges, [] { runDialog<CPrivilegesDialog>(); });
    frame.onCommand(idNetworkSecurity, [] { runDialog<CNetworkSecurityDialog>(); });
    for (uint32_t id : {idUserAccounts, idUserPrivileges, idNetworkSecurity})
        frame.onUpdate(id, enableForAdministrator);
}
