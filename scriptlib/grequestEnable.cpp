/*
 * Each request holds its target by reference, with the wanted state, and applies them in execute()
 * with one call on the model. Creating a request changes nothing there, and the target must
 * outlive it.
 */
#include "scriptlib/grequestEnable.h"

#include "drivers/gdevice.h"
#include "drivers/gdriverCommand.h"
#include "stationobjects/g2deviceCommand.h"
#include "drivers/gdriverResponse.h"

grequestEnableCommandInstance::grequestEnableCommandInstance(g2deviceCommand& command, g2driverParameterValueHashtable& values,
                                                             int32_t state)
    : command(command), state(state)
{
    this->values.swap(values);
}

void grequestEnableCommandInstance::execute() { command.setEnabledFor(values, state); }

void grequestEnableCommand::execute() { command.setEnabled(state); }

void grequestEnableDevice::execute() { device.setEnabled(state, 1); }

void grequestEnableMessage::execute()
{
    // A response is passed over silently.
    if (message.kind == gdriverResponse::message)
        message.setActive(state);
}
