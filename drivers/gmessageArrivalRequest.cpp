/*
 * Measures with this thread's CPU clock, not elapsed time, how long the message's commands take,
 * and charges that to its port, if any.
 */
#include "drivers/gmessageArrivalRequest.h"

#include "base/gthread.h"
#include "drivers/jserialPort.h"
#include "drivers/gdriverResponse.h"

void gmessageArrivalRequest::execute()
{
    const int64_t before = getThreadCpuTime();
    if (text.isNull())
        message.finishCommands();
    else
        message.applyToCommands(text);
    if (message.port)
        message.port->addReplyCpuTime(getThreadCpuTime() - before);
}
