#pragma once
// A thread task that talks to the user of this computer: its script errors, PRINT and CONFIRM
// go to message boxes. While tasks are being ended nothing is shown.
#include "script/sclThreadTask.h"

class sclInteractiveTask : public sclThreadTask {
public:
    using sclThreadTask::sclThreadTask;

    // The error report, shown on the task's own thread until the user closes it.
    void reportError(const sclError& error, sclSource& program) override;
    // Kind 0 information, 1 plain, 2 stop.
    int doPrint(int32_t kind, const gstr& text) override;
    // Yes/No with a flag, else OK/Cancel; 1 for Yes or OK.
    int doConfirm(int32_t kind, const gstr& text) override;

    // The name of what started the task, as scripts read it; empty here.
    virtual gstr getTriggerName();
};
