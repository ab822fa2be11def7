#pragma once
// The task of a screen's PROGRAM control. While it exists the control's running flag is set,
// so its button shows pushed and ignores clicks; the button is repainted when the task begins
// and again when it goes, whether the program ran, failed or was ended with the station.
#include "script/sclInteractiveTask.h"

class gwindowDefinition;

class sclIndicatorProgramTask : public sclInteractiveTask {
public:
    // Starts without delay. The control must outlive the task, as the station's screens outlive
    // its tasks.
    sclIndicatorProgramTask(sclSource& program, const gptrArray<gargument>* arguments, gwindowDefinition& control);
    ~sclIndicatorProgramTask() override;

    gwindowDefinition& control;
};
