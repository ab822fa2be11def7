#pragma once
// A thread task that talks to the user of this computer: its script errors, PRINT, CONFIRM and
// INPUT go to message boxes and the text input. While tasks are being ended nothing is shown.
#include "script/sclThreadTask.h"

class sclInteractiveTask : public sclThreadTask {
public:
    using sclThreadTask::sclThreadTask;
    // A program started by RUN or DRVRUN: it works on the driver given (RUN's starter's, or the
    // device DRVRUN names; null for none).
    sclInteractiveTask(sclSource& program, const gptrArray<gargument>* arguments, int32_t startDelay, g2device* driver)
        : sclThreadTask(program, arguments, startDelay)
    {
        setDriver(driver);
    }

    // The error report, shown on the task's own thread until the user closes it.
    void reportError(const sclError& error, sclSource& program) override;
    bool reportWaitsForTheUser() const override { return true; }
    // Kind 0 information, 1 plain, 2 stop.
    int doPrint(int32_t kind, const gstr& text) override;
    // Yes/No with a flag, else OK/Cancel; 1 for Yes or OK.
    int doConfirm(int32_t kind, const gstr& text) override;
    // The text input under the program's name; it closes itself as cancelled once the tasks
    // are told to end.
    int doInput(const gstr& prompt, gstr& text) override;
    // The script dialog, shown on this computer while tasks may run; a force to end the task
    // closes it.
    int32_t doDialog(sclDialog& dialog) override;
};
