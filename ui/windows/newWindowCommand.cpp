/*
 * Binds the new-window command to one of two dialogs: the general one when remote stations are in
 * the table, else the local one. The command is enabled with a remote station, or when the open
 * station has a screen.
 */
#include "ui/windows/newWindowCommand.h"

#include "base/jhash.h"
#include "definition/gstationState.h"
#include "network/gremoteStationTable.h"
#include "ui/qt/window.h"
#include "screens/gscreenTable.h"
#include "ui/dialogs/newWindowDialog.h"

namespace {
bool openStationHasScreen()
{
    if (!gstationIsOpen.load())
        return false;
    jhashIterator it(screenTable);
    jhashKeyedObject* element = nullptr;
    // Fetching one element is enough to know that the table is not empty.
    return it.get(element);
}
}

void bindNewWindowCommand(gcommandTarget& frame)
{
    frame.onCommand(idNewWindow, [] {
        if (remoteStationTable().count() > 0) {
            CNewWindowDialog dialog;
            dialog.doModal();
        } else {
            CLocalNewWindowDialog dialog;
            dialog.doModal();
        }
    });
    frame.onUpdate(idNewWindow, [](gcommandUi& ui) { ui.enable(remoteStationTable().count() > 0 || openStationHasScreen()); });
}
