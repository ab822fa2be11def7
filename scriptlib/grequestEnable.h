#pragma once
// The switches that script statements make on the station model (ENABLECMD, DISABLECMD,
// ENABLEDRV, DISABLEDRV, ENABLEMSG, DISABLEMSG): each is queued for the request-queue thread,
// which alone changes these flags, and the statement waits until it has run.
#include <cstdint>

#include "base/grequest.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class g2deviceCommand;
class gdevice;
class gdriverCommand;
class gdriverResponse;

// The runs of a G2DEVICE command that the parameter values select (a value not given stands for
// its default).
class grequestEnableCommandInstance : public grequest {
public:
    // The values are taken over; the table comes back empty.
    grequestEnableCommandInstance(g2deviceCommand& command, g2driverParameterValueHashtable& values, int32_t state);
    void execute() override;

private:
    g2deviceCommand& command;
    g2driverParameterValueHashtable values;
    int32_t state;
};

// A command of a DEVICE.
class grequestEnableCommand : public grequest {
public:
    grequestEnableCommand(gdriverCommand& command, int32_t state) : command(command), state(state) {}
    void execute() override;

private:
    gdriverCommand& command;
    int32_t state;
};

// A DEVICE or a G2DEVICE: the change is journaled and kept for the station file.
class grequestEnableDevice : public grequest {
public:
    grequestEnableDevice(gdevice& device, int32_t state) : device(device), state(state) {}
    void execute() override;

private:
    gdevice& device;
    int32_t state;
};

// A MESSAGE of a DEVICE: its fields go live or stale with it. Nothing for a response.
class grequestEnableMessage : public grequest {
public:
    grequestEnableMessage(gdriverResponse& message, int32_t state) : message(message), state(state) {}
    void execute() override;

private:
    gdriverResponse& message;
    int32_t state;
};
