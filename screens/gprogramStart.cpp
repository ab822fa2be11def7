/*
 * Starts an interactive task for a call that names a defined program, if sclThreadTask allows a
 * start; otherwise does nothing.
 */
#include "screens/gprogramStart.h"

#include "script/sclInteractiveTask.h"
#include "script/sclSource.h"
#include "stationobjects/gargumentList.h"

void startProgramTask(const gargumentList& call, int32_t startDelay)
{
    if (!call.namesDefinedProgram() || !sclThreadTask::mayStart())
        return;
    sclThreadTask::start(new sclInteractiveTask(*call.program, &call.arguments, startDelay));
}
