#include "drivers/jserialPortTable.h"

#include <atomic>

#include "base/gdateTime.h"
#include "base/gjournalSink.h"
#include "base/plog.h"
#include "base/grequest.h"
#include "base/gsync.h"
#include "base/gthread.h"
#include "base/gthreadBudget.h"
#include "base/jhash.h"
#include "drivers/gportTable.h"
#include "drivers/jserialPort.h"
#include "registers/gregisterLinkSession.h"

namespace {
constexpr int portBeyondBoundText = 60525;
constexpr int portBeyondSharedText = 60535;
constexpr int otherPortsUnpolledText = 60534;
// The ports a station's opening names as unpolled; past them, one line counts the others.
constexpr int32_t namedUnpolledPorts = 10;

std::atomic<jserialPort*> selectedPort{nullptr};
std::atomic<gwindowHandle> progressWindow{noWindow};

template <typename action>
void forEachPort(action act)
{
    jhashIterator it(gportTable);
    jserialPort* port = nullptr;
    while (it.get(port))
        act(*port);
}

// Queued after the devices' enable requests: once it has run, so have they.
class gdevicesInitialisedRequest : public grequest {
public:
    void execute() override {}
};

void portThreadMain(void* argument)
{
    auto* port = static_cast<jserialPort*>(argument);
    try {
        port->run();
    } catch (...) {
        // The thread still counts itself out, or the station close would wait for it for ever.
        writeJournalEntry(describeCurrentException(), journalFaultKind);
    }
    gportHold::workerEnded(*port);
    gthreadBudget::station().giveBack(threadHolder::port);
    // The port may be destroyed as soon as the count reaches 0: nothing of it is used after.
    --portThreadCounter();
}

// A port left without a thread at the opening: for the bound, for the places the programs keep,
// or for the system's refusal (shortage none).
void journalUnpolledPort(const jserialPort& port, gthreadBudget::shortage why, int32_t unpolledSoFar)
{
    if (unpolledSoFar > namedUnpolledPorts)
        return;
    gstr text("");
    const gthreadBudget& budget = gthreadBudget::station();
    gstr held("");
    held.appendInteger(budget.held());
    if (why == gthreadBudget::shortage::none) {
        text = refusedThreadText(threadUse::stationPort, port.name);
    } else if (why == gthreadBudget::shortage::bound) {
        text.appendFormat(gstr::loaded(portBeyondBoundText), port.name, held);
    } else {
        gstr bound("");
        bound.appendInteger(budget.bound());
        text.appendFormat(gstr::loaded(portBeyondSharedText), port.name, held, bound);
    }
    plog::write(text, plogKind::fault, plogWindow::shown, plogReach::forwarded);
}
}

gthreadSynchCounter& portThreadCounter()
{
    // Never destroyed: a port thread may still count itself out while the program exits.
    static gthreadSynchCounter& counter = *new gthreadSynchCounter;
    return counter;
}

int prepareAllPorts()
{
    int ok = 1;
    forEachPort([&](jserialPort& port) {
        if (ok && !port.prepare())
            ok = 0;
    });
    return ok;
}

bool initialiseAllDevices()
{
    forEachPort([](jserialPort& port) {
        jhashIterator structured(port.structuredDevices);
        g2device* g2 = nullptr;
        while (structured.get(g2))
            g2->loadEnableState();
        jhashIterator text(port.devices);
        gtextDevice* d = nullptr;
        while (text.get(d))
            d->loadEnableState();
    });
    // A device stored as disabled must not be polled before its flag is applied.
    return (new gdevicesInitialisedRequest)->queue(grequestWait::senderWaits) == grequestResult::ran;
}

void sendDisabledDeviceEntries(gregisterLinkSession& session)
{
    constexpr int disabledText = 59044;
    gstr pattern;
    pattern.loadString(disabledText);
    forEachPort([&](jserialPort& port) {
        for (gdevice* device : port.deviceList) {
            if (device->enabled)
                continue;
            gstr text;
            text.appendFormat(pattern, device->fullName());
            const gdateTime since = gdateTime::fromFileTimeOrNow(device->enabledSince);
            session.post(gregisterLinkSession::loggedOn, [&](gbyteStream& stream) {
                plog::sendEntry(stream, since, text, plogKind::ordinary, plogWindow::shown);
            });
        }
    });
}

int32_t startPortThreads()
{
    loadSlowPollingSetting();
    int32_t failed = 0;
    forEachPort([&](jserialPort& port) {
        port.setStopRequested(false);
        // The ports come before the programs, which wait for a place where a port cannot.
        const gthreadBudget::shortage shortOf = gthreadBudget::station().take(threadHolder::port);
        if (shortOf != gthreadBudget::shortage::none) {
            journalUnpolledPort(port, shortOf, ++failed);
            return;
        }
        // Counted before the thread runs, so that a close right after the open waits for it, and
        // declared to the holds, so that a hold made now waits for it to arrive.
        ++portThreadCounter();
        gportHold::workerStarted(port);
        gthread starter;
        if (!starter.start(portThreadMain, &port)) {
            gportHold::workerEnded(port);
            --portThreadCounter();
            gthreadBudget::station().giveBack(threadHolder::port);
            journalUnpolledPort(port, gthreadBudget::shortage::none, ++failed);
        }
    });
    if (failed > namedUnpolledPorts) {
        gstr others("");
        others.appendInteger(failed - namedUnpolledPorts);
        gstr text("");
        text.appendFormat(gstr::loaded(otherPortsUnpolledText), others);
        plog::write(text, plogKind::fault, plogWindow::shown, plogReach::forwarded);
    }
    return failed;
}

bool stopAllPorts(uint32_t timeoutMs)
{
    forEachPort([](jserialPort& port) {
        port.setStopRequested(true);
        // Aborted before it is resumed, so that a command waiting on the suspension is not sent.
        port.abort(0);
        port.resume(true);
    });
    return portThreadCounter().waitForZero(gtimeout(timeoutMs));
}

void closePortWindows()
{
    forEachPort([](jserialPort& port) { port.windowLink.close(); });
}

void setSelectedPort(jserialPort* port) { selectedPort = port; }
jserialPort* getSelectedPort() { return selectedPort; }

void setPortProgressWindow(gwindowHandle window) { progressWindow = window; }
gwindowHandle getPortProgressWindow() { return progressWindow; }
