/*
 * Binds the always enabled remote-connection command; the handler keeps the owner pointer, which
 * must stay valid.
 */
#include "ui/windows/remoteConnectCommand.h"

#include "ui/qt/window.h"
#include "ui/dialogs/remoteConnectBase.h"

void bindRemoteConnectCommand(gcommandTarget& frame, gwindow* owner)
{
    frame.onCommand(idRemoteConnect, [owner] { runRemoteConnectDialog(owner); });
    frame.onUpdate(idRemoteConnect, [](gcommandUi& ui) { ui.enable(true); });
}
