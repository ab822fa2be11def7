/*
 * Turns a defined program call into an interactive task and sets its holder before the start,
 * because the started task runs on another thread.
 */
#include "script/gprogramStart.h"

#include "script/sclInteractiveTask.h"
#include "script/sclSource.h"
#include "stationobjects/gargumentList.h"

void startProgramTask(const gargumentList& call, int32_t startDelay, threadHolder holder)
{
    if (!call.namesDefinedProgram() || !sclThreadTask::mayStart())
        return;
    auto* task = new sclInteractiveTask(*call.program, &call.arguments, startDelay);
    task->setHolder(holder);
    sclThreadTask::start(task, sclThreadTask::ifTheSameCallWaits::joinIt);
}
