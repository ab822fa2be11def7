#include "screens/gprogramStart.h"

#include "base/gobject.h"
#include "script/sclInteractiveTask.h"
#include "script/sclSource.h"
#include "stationobjects/gargumentList.h"

void startProgramTask(const gargumentList& call, int32_t startDelay)
{
    if (!call.program || !sclThreadTask::mayStart())
        return;
    // A program only named, never defined, has nothing to run.
    if (auto* named = dynamic_cast<gobject*>(call.program); named && !named->defined)
        return;
    sclThreadTask::start(new sclInteractiveTask(*call.program, &call.arguments, startDelay));
}
