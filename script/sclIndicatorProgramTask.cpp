/*
 * Holds a control's running flag at 1 for exactly the lifetime of the task object, and changes the
 * flag before each repaint so that the button is drawn from the new value.
 */
#include "script/sclIndicatorProgramTask.h"

#include "screens/gwindowDefinition.h"

sclIndicatorProgramTask::sclIndicatorProgramTask(sclSource& program, const gptrArray<gargument>* arguments,
                                                 gwindowDefinition& control)
    : sclInteractiveTask(program, arguments, 0), control(control)
{
    setHolder(threadHolder::operatorProgram);
    control.running = 1;
    control.redrawButton();
}

sclIndicatorProgramTask::~sclIndicatorProgramTask()
{
    control.running = 0;
    control.redrawButton();
}
