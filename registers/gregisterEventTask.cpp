/*
 * Runs the program of a register event as a script task that keeps a reference to its register.
 * Registers reach it through the starter that installRegisterEventTasks installs, which hands each
 * call on to startRegisterEventTask.
 */
#include "registers/gregisterEventTask.h"

#include "registers/gregister.h"
#include "registers/gregisterNeighbours.h"
#include "script/sclSource.h"
#include "stationobjects/gargumentList.h"

gregisterEventTask::gregisterEventTask(const gargumentList& call, gregister& owner)
    : sclInteractiveTask(*call.program, &call.arguments, 0), owner(owner)
{
    setHolder(threadHolder::eventProgram);
}

// The last test refuses a whole range, both ends included, so it depends on the order of the
// enumerators: a category inserted between the two is refused as well.
int gregisterEventTask::allows(sclCategory category)
{
    using enum sclCategory;
    return category != parentVariableCategory && category != bufferCategory &&
           !(category >= triggerDriverCategory && category <= qlbusReplyCategory);
}

gstr gregisterEventTask::getTriggerName() { return owner.name; }

void startRegisterEventTask(gregister& owner, const gargumentList& call)
{
    // Tested before the task is made, because its constructor dereferences call.program.
    if (!call.namesDefinedProgram() || !sclThreadTask::mayStart())
        return;
    sclThreadTask::start(new gregisterEventTask(call, owner));
}

namespace {

class eventTaskStarter : public gregisterTaskStarter {
public:
    bool mayStart() override { return sclThreadTask::mayStart() != 0; }
    void startRegisterTask(const gargumentList& call, gregister& owner) override { startRegisterEventTask(owner, call); }
};

}

void installRegisterEventTasks()
{
    // Static, so that the address given to install stays valid after this function returns.
    static eventTaskStarter starter;
    gregisterTaskStarter::install(&starter);
}
