#pragma once
// A DEVICE of a port: a device that speaks a text driver (the DRIVER block of its name).
#include <cstdint>

#include "base/gdatabaseTable.h"
#include "drivers/gdevice.h"
#include "drivers/gdriverCommand.h"
#include "stationobjects/gdriverResponse.h"

class gdriverDefinition;

class gtextDevice : public gdevice {
public:
    gdriverDefinition* driver = nullptr;  // not owned
    int32_t tolerance = -1;               // -1 until TOLERANCE
    int32_t initOnTimeout = -1;           // -1 until INIT_ON_TIMEOUT
    // Run-time responses, messages and commands, made when the driver is bound.
    jhashTypedTable<gdriverResponse> responses{20};
    jhashTypedTable<gdriverCommand> commands{30};
    int32_t failureCount = 0;

    // Makes the device's commands and responses from its driver's entries and defines those
    // that the station file named before. 0 when the driver was never defined or an entry's
    // kind clashes with the object of its name.
    int bindDriver();
};
