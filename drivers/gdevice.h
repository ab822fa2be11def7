#pragma once
// A device that a PORT block declares (a DEVICE or a G2DEVICE line): a named object on one
// serial port, with its own keyword block, an enabled flag that the operator, scripts and other
// consoles change and that is kept per station file, and a communication state that the journal
// and the alarm sound hear about.
#include <atomic>
#include <cstdint>

#include "base/gobject.h"
#include "base/grequest.h"
#include "base/gstr.h"
#include "definition/gdefinitionObject.h"
#include "drivers/gportTimeoutListener.h"
#include "stationobjects/gargumentList.h"

class jserialPort;

class gdevice : public gobject, public gtitledObject {
public:
    gdevice() : gtitledObject(defined) {}

    // ENABLE_CONTROL, DISABLE_CONTROL and MESSAGE_CONTROL open their program call for the
    // PROGRAM and ARGUMENT lines that follow; TITLE and END as every titled object.
    int setAttribute(int32_t token, const gstr& value) override;

    virtual int isFailing() const { return 0; }
    // Station open, before the port thread starts: makes the device's run-time objects from its
    // driver. 0 stops the opening.
    virtual int bindDriver() { return 1; }
    // Builds the initialisation commands' run-time state and numbers them with the port's
    // counters (first initialisation, re-initialisation), so positions are unique on the port.
    virtual void prepareInitialisation(int32_t&, int32_t&) {}
    // Port thread, before each polling round: runs a pending initialisation.
    virtual void runInitialisation() {}
    // The text for the device in journal lines.
    virtual gstr fullName() const { return name; }
    // The device's name where its port is known already (the hardware control dialog's list):
    // its TITLE, else its name.
    virtual gstr displayName() const { return title.isNull() ? name : title; }
    // What the device's fields and time-out listeners must hear when it is disabled (1) or
    // enabled (0). Disabled, what the device gave is no longer read: its registers go into
    // error and read as unknown, as when it stops answering, on this console and on those that
    // follow it. They are not masked: a masked register is drawn as nothing at all, and a
    // value that is not read must not vanish without a word. For alarms it is what a device
    // that does not answer is: its registers raise none, leave the station's counts and are
    // not acknowledged while it is disabled; enabled again, the replies that come decide.
    virtual void notifyActivity(int32_t flag);

    // Request-queue thread. Nothing when unchanged; else tells the fields before the flag
    // changes, stores the flag when save is set, journals the change once stored (or that it
    // could not be; the consoles that follow the station journal it too), wakes the port on
    // enabling and starts the ENABLE_CONTROL or DISABLE_CONTROL program.
    void setEnabled(int32_t flag, int32_t save);
    // Port thread: the time-out listeners hear every report (through a request); a change also
    // gets its journal line and sound.
    void communicationStateChanged(int32_t failed, int32_t changed);
    // The stored flag ("Drivers\<station file>\<port>") is applied on the request-queue thread.
    virtual void loadEnableState();
    // True when the store holds the flag.
    virtual bool saveEnableState() const;

    // The port that declared the device; set by the port.
    jserialPort* port = nullptr;
    // When the device was last enabled or disabled (100 ns counts since 1601, universal; 0
    // while it has not been): the line sent at a computer's log-on carries that time.
    std::atomic<uint64_t> enabledSince{0};
    // Set by the request queue's thread, read by the port's.
    std::atomic<int32_t> enabled{1};
    // The programs run when the device is enabled, disabled, or sends a message (the port's
    // MESSAGE_CONTROL stands in for a device without one); each is given once its PROGRAM is.
    gargumentList enableControl;
    gargumentList disableControl;
    gargumentList messageControl;
    // 0 none pending, 1 first initialisation, 2 re-initialisation after a failure.
    int32_t initialisationMode = 0;
    // The bistate registers whose TIMEOUT source names this device, newest first.
    gtimeoutListenerList timeoutListeners;
};

// The stored enabled flag of a device of a port of the open station (1 when none is stored).
int32_t loadStoredEnableState(const gstr& portName, const gstr& deviceName);
// 0 is written; 1 deletes the value, so that the default applies.
bool storeEnableState(int32_t flag, const gstr& portName, const gstr& deviceName);

class gdeviceEnableRequest : public grequest {
public:
    gdeviceEnableRequest(gdevice& device, int32_t flag, int32_t save) : device(device), flag(flag), save(save) {}
    void execute() override { device.setEnabled(flag, save); }

private:
    gdevice& device;
    int32_t flag;
    int32_t save;
};
