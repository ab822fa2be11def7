/*
 * Keeps a command's enabled flag in step with the count on its response and aborts the port's wait
 * on enabling.
 */
#include "drivers/gdriverCommand.h"

#include "drivers/gdevice.h"
#include "drivers/jserialPort.h"
#include "drivers/gdriverResponse.h"

gdriverCommand::gdriverCommand(uint32_t context, gdriverResponse* response)
    : owner(response ? response->device : nullptr), response(response), context(context)
{}

void gdriverCommand::setEnabled(int32_t flag)
{
    flag = flag ? 1 : 0;
    if (flag == enabled)
        return;
    // The response is told before the flag is stored, so an exception from removeCommand() leaves
    // both unchanged.
    if (response) {
        if (flag)
            response->addCommand();
        else
            response->removeCommand();
    }
    enabled = flag;
    if (flag && owner && owner->port)
        owner->port->abort(1);
}
