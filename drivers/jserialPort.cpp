#include "drivers/jserialPort.h"

#include "definition/gdatabaseTableType.h"

gdatabaseTableType* jserialPort::getClass() const { return &portType; }

void jserialPort::abort(int flag)
{
    gmutexLock lock(mutex);
    wakeEvent.set();
    // A read that starts just after abortRead is not ended by it: repeat until the worker says
    // that no read is blocked.
    while (!idleEvent.wait(gtimeout(0))) {
        device.abortRead();
        idleEvent.wait(gtimeout(10));
    }
    if (flag)
        moreWork = 1;
}
