#pragma once
// The program of a register event (ON_CONTROL, OFF_CONTROL, ACK_CONTROL, MASK_CONTROL,
// UNMASK_CONTROL, VALUE_CONTROL), run as a script task on a thread of its own that knows the
// register that started it.
#include "script/sclInteractiveTask.h"

class gargumentList;
class gregister;

class gregisterEventTask : public sclInteractiveTask {
public:
    gregisterEventTask(const gargumentList& call, gregister& owner);

    int allows(sclCategory category) override;
    gstr getTriggerName() override;

    gregister& owner;
};

// Starts the call's program for the register, unless the call names no defined program or
// tasks may not start; returns at once.
void startRegisterEventTask(gregister& owner, const gargumentList& call);

// Makes the registers start their event programs as register event tasks.
void installRegisterEventTasks();
