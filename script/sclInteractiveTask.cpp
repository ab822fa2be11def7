#include "script/sclInteractiveTask.h"

#include "network/gstationDialogue.h"
#include "script/sclDialog.h"
#include "script/sclError.h"
#include "script/sclErrorReport.h"
#include "script/sclSource.h"

void sclInteractiveTask::reportError(const sclError& error, sclSource& program)
{
    if (!mayStart())
        return;
    showProgramErrorReport(program, error);
}

// The dialogue goes through the station-bound functions for this computer, which show nothing
// once the tasks are told to end and close a box that shows then.
int sclInteractiveTask::doPrint(int32_t kind, const gstr& text)
{
    if (!mayStart())
        return 0;
    gshowMessage(getProgramName(), kind, text, nullptr);
    return 1;
}

int sclInteractiveTask::doConfirm(int32_t kind, const gstr& text)
{
    return gaskConfirmation(getProgramName(), kind == yesNoQuestion ? 1 : 0, text, nullptr);
}

int sclInteractiveTask::doInput(const gstr& prompt, gstr& text) { return gaskInput(getProgramName(), prompt, text, nullptr); }

int32_t sclInteractiveTask::doDialog(sclDialog& dialog)
{
    if (!mayStart())
        return 0;
    dialog.ownerAlive = [] { return mayStart() != 0; };
    return dialog.run(getForceEvent());
}
