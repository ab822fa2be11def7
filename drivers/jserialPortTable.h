#pragma once
// The station's serial ports taken together: the steps of the station open and close that act
// on every port, the port shown by the port diagnostics, and where its progress goes.
#include <cstdint>

#include "base/gthread.h"
#include "base/gwindowMessages.h"
#include "drivers/gexchangeOutcome.h"
#include "platform/windowpost.h"

class jserialPort;
class glinkConnection;
using gregisterLinkSession = glinkConnection;

// After the whole station file is read: prepares every port. 0 at the first port that fails
// (the station reader then fails), else 1.
int prepareAllPorts();
// Station open, once the request-queue thread runs: every device of every port takes its stored
// enabled flag (structured devices first, then text devices), and the open waits until the
// flags are applied. False when the wait could not be served.
bool initialiseAllDevices();
// Station open: starts one port thread per port. Ports whose thread cannot be started are left
// closed; their count is returned (0 when all started).
int32_t startPortThreads();
// Station close, before the station's tables are emptied: asks every port thread to end
// (ending their waits and resuming suspended ports quietly) and waits for all of them up to
// timeoutMs. False when some were still running.
bool stopAllPorts(uint32_t timeoutMs = 300000);
// A linked computer that logs on hears which devices are disabled: one journal entry each,
// stamped when the device was disabled, while the session stays logged on.
void sendDisabledDeviceEntries(gregisterLinkSession& session);
// Closes every port's capture window (user sign-on and sign-off, and the station's close).
void closePortWindows();
// Running port threads.
gthreadSynchCounter& portThreadCounter();

// The one port whose progress the diagnostics dialog shows; null when none.
void setSelectedPort(jserialPort* port);
jserialPort* getSelectedPort();

// Progress of the selected port is posted to this window (the main window), which passes it to
// the diagnostics dialog (portRequestStarted and portRequestEnded, base/gwindowMessages.h).
struct gportProgress {
    int32_t position = -1;
    int32_t sequence = -1;
    exchangeOutcome result = exchangeOutcome::notEnabled; // request ended only
};
void setPortProgressWindow(gwindowHandle window);
gwindowHandle getPortProgressWindow();
