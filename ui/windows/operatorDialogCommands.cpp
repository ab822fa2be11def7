/*
 * Binds every row of one table to the frame: the command's id, a station flag, the right it needs
 * and the function that runs its dialog. Each row gives the frame both a handler and a rule that
 * enables the command.
 */
#include "ui/windows/operatorDialogCommands.h"

#include "definition/gsignOnState.h"
#include "definition/gstationFeatures.h"
#include "definition/gstationState.h"
#include "ui/qt/window.h"
#include "ui/dialogs/dataConfigurationDialog.h"
#include "ui/windows/hardwareControlDialog.h"
#include "ui/windows/levelGate.h"
#include "ui/windows/limitsDialog.h"
#include "ui/windows/maskDataDialog.h"
#include "ui/windows/portDiagnosticsDialog.h"
#include "ui/windows/reactionDelaysDialog.h"

namespace {
struct operatorCommand {
    uint32_t id;
    // A pointer rather than a copy, so each update reads the flag as it stands at that moment.
    const int32_t* feature;
    gaction right;
    void (*run)();
};

template <class dialogType>
void runDialog()
{
    dialogType dialog;
    dialog.doModal();
}

const operatorCommand operatorCommands[] = {
    {idHardwareControl, &gstationHasDrivers, actionDisableDriver, &runDialog<CHardwareControlDialog>},
    {idMaskData, &gstationHasMaskable, actionMask, &runDialog<CMaskDataDialog>},
    {idSetLimits, &gstationHasLimits, actionSetLimits, &runDialog<CLimitsDialog>},
    {idSetDelays, &gstationHasDelays, actionSetResponseTime, &runDialog<CReactionDelaysDialog>},
    {idPortDiagnostics, &gstationHasSerialPorts, actionDiagnostics, &runDialog<CPortDiagnosticsDialog>},
    {idConfigureData, &gstationHasConfigurable, actionSetName, &runDialog<CDataConfigurationDialog>},
};
}

void bindOperatorDialogCommands(gcommandTarget& frame)
{
    for (const operatorCommand& c : operatorCommands) {
        frame.onCommand(c.id, c.run);
        // The flags say what the station being read has; only an open one's count.
        frame.onUpdate(c.id, [&c](gcommandUi& ui) {
            // c refers to an element of the static table, not to a copy made by the loop, so the
            // lambda can still use it after this function has returned.
            enableForAction(ui, gstationIsOpen != 0 && *c.feature != 0, localSecurityLevels(), c.right);
        });
    }
}
