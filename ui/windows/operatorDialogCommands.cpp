#include "ui/windows/operatorDialogCommands.h"

#include "definition/gsignOnState.h"
#include "definition/gstationFeatures.h"
#include "definition/gstationState.h"
#include "platform/qt/window.h"
#include "ui/dialogs/dataConfigurationDialog.h"
#include "ui/windows/hardwareControlDialog.h"
#include "ui/windows/limitsDialog.h"
#include "ui/windows/maskDataDialog.h"
#include "ui/windows/portDiagnosticsDialog.h"
#include "ui/windows/reactionDelaysDialog.h"

namespace {
struct operatorCommand {
    uint32_t id;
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
};
}

void bindOperatorDialogCommands(gcommandTarget& frame)
{
    for (const operatorCommand& c : operatorCommands) {
        frame.onCommand(c.id, c.run);
        frame.onUpdate(c.id, [&c](gcommandUi& ui) {
            const gsignOnState& levels = localSecurityLevels();
            ui.enable(*c.feature != 0 && levels.allows(c.right));
        });
    }
    // Its list may be empty: the dialog says so itself.
    frame.onCommand(idConfigureData, &runDialog<CDataConfigurationDialog>);
    frame.onUpdate(idConfigureData, [](gcommandUi& ui) {
        ui.enable(gstationIsOpen != 0 && localSecurityLevels().allows(actionSetName));
    });
}
