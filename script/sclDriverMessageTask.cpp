/*
 * Starts a device's program as a script task and answers that task's questions about its trigger
 * from the device, its port and the recognised message.
 */
#include "script/sclDriverMessageTask.h"

#include "base/gobject.h"
#include "drivers/gdevice.h"
#include "drivers/jserialPort.h"
#include "script/sclKeywordTable.h"
#include "stationobjects/g2device.h"
#include "stationobjects/gargumentList.h"

using enum sclCategory;

// Device and message are kept by reference and pointer, so both must outlive their use by the
// task.
sclDriverMessageTask::sclDriverMessageTask(const gargumentList& call, gdevice& device, const gstr& text, const gobject* message)
    : sclInteractiveTask(*call.program, &call.arguments, 0), device(device), text(text), message(message)
{
    setHolder(threadHolder::eventProgram);
    // A driver's own program works on its device alone.
    if (call.localPrograms)
        setDriver(dynamic_cast<g2device*>(&device));
}

int sclDriverMessageTask::allows(sclCategory category)
{
    switch (category) {
    case triggerNameCategory:
    case triggerDriverCategory: return 1;
    // Tests the text, not the message pointer: a text without a recognised message still gives 1,
    // and getTriggerMessageName then answers an empty name.
    case triggerMessageCategory: return text.isNull() ? 0 : 1;
    default: return category == parentVariableCategory || sclIsCallContextCategory(category) ? 0 : 1;
    }
}

gstr sclDriverMessageTask::getTriggerName() { return device.port ? device.port->name : gstr(""); }

gstr sclDriverMessageTask::getTriggerDriverName() { return device.name; }

gstr sclDriverMessageTask::getTriggerMessageName() { return message ? message->name : gstr(""); }

void startDriverMessageTask(const gargumentList& call, gdevice& device, const gstr& text, const gobject* message)
{
    // Tested before the task is made, since its constructor dereferences the call's program.
    if (!call.namesDefinedProgram() || !sclThreadTask::mayStart())
        return;
    sclThreadTask::start(new sclDriverMessageTask(call, device, text, message));
}
