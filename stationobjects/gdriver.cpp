#include "stationobjects/gdriver.h"

#include "definition/gdatabaseTableType.h"

gdatabaseTableType* gdriver::getClass() const { return &g2driverType; }
