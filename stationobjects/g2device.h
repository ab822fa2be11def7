#pragma once
// A G2DEVICE of a port: a device driven by a structured driver. When the station opens it makes
// one command instance per command of its driver and one data object per data object.
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "base/gobject.h"
#include "base/gsyncObjects.h"
#include "drivers/gdevice.h"
#include "stationobjects/g2deviceCommand.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2driverParameterValueHashtable.h"

class gdriver;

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
