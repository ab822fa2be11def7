/*
 * Defines the flags for what the open station offers, and clears them together.
 */
#include "definition/gstationFeatures.h"

#include <initializer_list>

int32_t gstationHasSerialPorts = 0;
int32_t gstationHasDrivers = 0;
int32_t gstationHasMaskable = 0;
int32_t gstationHasCalibratable = 0;
int32_t gstationHasLimits = 0;
int32_t gstationHasDelays = 0;
int32_t gstationHasConfigurable = 0;

void clearStationFeatures()
{
    // A flag added above must join this list too, or it would carry over into the next station.
    for (int32_t* flag : {&gstationHasSerialPorts, &gstationHasDrivers, &gstationHasMaskable, &gstationHasCalibratable,
                          &gstationHasLimits, &gstationHasDelays, &gstationHasConfigurable})
        *flag = 0;
}
