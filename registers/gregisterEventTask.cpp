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

int gregisterEventTask::allows(int32_t category)
{
    return category != 1 && category != 10 && !(category >= 12 && category <= 16);
}

gstr gregisterEventTask::getTriggerName() { return owner.name; }

void startRegisterEventTask(gregister& owner, const gargumentList& call)
{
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
    static eventTaskStarter starter;
    gregisterTaskStarter::install(&starter);
}
