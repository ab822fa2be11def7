#include "stationobjects/gdriverDefinition.h"

#include "definition/gdatabaseTableType.h"

gdatabaseTableType* gdriverDefinition::getClass() const { return &driverType; }
gdatabaseTableType* gmaskDefinition::getClass() const { return &maskType; }
