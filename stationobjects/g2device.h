#pragma once
// A G2DEVICE of a port: a device driven by a structured driver. When the station opens it makes
// one command instance per command of its driver and one data object per data object.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gsyncObjects.h"
#include "drivers/gdevice.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class gdriver;
class g2command;
class g2serialObject;
class g2device;

// The device's instance of one command of its driver.
class g2deviceCommand : public gobject {
public:
    g2device* device = nullptr;
    g2command* definition = nullptr;  // the driver's command of that name; not owned
    int32_t subscribers = 0;
    gmutex mutex;
};

// The device's instance of one data object of its driver.
class g2deviceDataObject : public gobject {
public:
    g2device* device = nullptr;
    g2serialObject* definition = nullptr;  // the driver's data object of that name; not owned
    gmutex mutex;
};

class g2device : public gdevice {
public:
    gdriver* driver = nullptr;  // not owned; none until DRIVER
    int32_t driverGiven = 0;
    g2driverParameterValueHashtable parameters{5};
    jhashTypedTable<g2deviceCommand> commands{20};
    jhashTypedTable<g2deviceDataObject> dataObjects{50};
    int32_t retries = 0;       // 0: the driver's count applies
    int32_t defaultInit = -1;  // -1 until DEFAULT_INIT
    int32_t timedOut = 0;
};
