#include "script/sclDriverMessageTask.h"

#include "base/gobject.h"
#include "drivers/gdevice.h"
#include "drivers/jserialPort.h"
#include "stationobjects/g2device.h"
#include "stationobjects/gargumentList.h"

sclDriverMessageTask::sclDriverMessageTask(const gargumentList& call, gdevice& device, const gstr& text,
                                           const gobject* message)
    : sclInteractiveTask(*call.program, &call.arguments, 0), device(device), text(text), message(message)
{
    // A driver's own program works on its device alone.
    if (call.localPrograms)
        driver = dynamic_cast<g2device*>(&device);
}

int sclDriverMessageTask::allows(int32_t category)
{
    switch (category) {
    case 11:
    case 12: return 1;
    case 13: return text.isNull() ? 0 : 1;
    default: return category == 1 || (category >= 10 && category <= 16) ? 0 : 1;
    }
}

gstr sclDriverMessageTask::getTriggerName() { return device.port ? device.port->name : gstr(""); }

gstr sclDriverMessageTask::getTriggerDriverName() { return device.name; }

gstr sclDriverMessageTask::getTriggerMessageName() { return message ? message->name : gstr(""); }

void startDriverMessageTask(const gargumentList& call, gdevice& device, const gstr& text, const gobject* message)
{
    if (!call.namesDefinedProgram() || !sclThreadTask::mayStart())
        return;
    sclThreadTask::start(new sclDriverMessageTask(call, device, text, message));
}
