#include "ui/windows/portDiagnosticsThread.h"

#include "drivers/jserialPort.h"

bool CPortDiagnosticsThread::open(jserialPort& port)
{
    CPortDiagnosticsThread(port).InitInstance();
    return isOpen(port);
}

bool CPortDiagnosticsThread::isOpen(const jserialPort& port)
{
    return port.windowLink.isBound();
}

CPortDiagnosticsFrame* CPortDiagnosticsThread::frameOf(const jserialPort&)
{
    return nullptr;
}

bool CPortDiagnosticsThread::InitInstance()
{
    return false;
}
