#pragma once
// What the open station offers that an operator command needs. Each flag is set while the
// station file is read, by the first object that qualifies, and stays set until the model is
// destroyed; the commands that read them also require the signed-on user's level. Set and read
// on the user-interface thread.
#include <cstdint>

// The port check found a serial port.
extern int32_t gstationHasSerialPorts;
// The port check reached a device that can be enabled and disabled.
extern int32_t gstationHasDrivers;
// A register's block ended with MASK YES.
extern int32_t gstationHasMaskable;
// An analog register's block ended with CALIBRATE YES.
extern int32_t gstationHasCalibratable;
// An analog register's block ended with SET_LIMITS YES.
extern int32_t gstationHasLimits;
// A bistate register's block ended with SET_DELAY YES.
extern int32_t gstationHasDelays;
// A register's block ended with SET_TITLE YES.
extern int32_t gstationHasConfigurable;

// Clears every flag (the model is destroyed).
void clearStationFeatures();
