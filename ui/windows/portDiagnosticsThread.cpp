/*
 * Makes or raises a port's capture window on the user-interface thread, whatever thread asks, with
 * the list of open frames deciding which of the two happens.
 */
#include "ui/windows/portDiagnosticsThread.h"

#include "drivers/jserialPort.h"
#include "platform/uithread.h"
#include "ui/windows/portDiagnosticsFrame.h"

bool CPortDiagnosticsThread::open(jserialPort& port)
{
    // InitInstance also answers false when it merely raised a window, so its result is dropped and
    // the list is asked instead.
    CPortDiagnosticsThread(port).InitInstance();
    return askUiThread([&port] { return isOpen(port); }).value_or(false);
}

bool CPortDiagnosticsThread::isOpen(const jserialPort& port) { return frameOf(port) != nullptr; }

CPortDiagnosticsFrame* CPortDiagnosticsThread::frameOf(const jserialPort& port) { return CPortDiagnosticsFrame::findFor(port); }

bool CPortDiagnosticsThread::InitInstance()
{
    if (!isUiThread()) {
        bool made = false;
        guiThread::current().call([this, &made] { made = InitInstance(); }, nullptr);
        return made;
    }
    if (CPortDiagnosticsFrame* frame = CPortDiagnosticsFrame::findFor(port)) {
        if (frame->isMinimized())
            frame->showWindow(swRestore);
        frame->bringToFront();
        return false;
    }
    return (new CPortDiagnosticsFrame(port))->LoadFrame();
}
