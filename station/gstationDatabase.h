#pragma once
// The station model's tables, one per kind of block, all together for the code that visits
// every table. They are filled while a station file is read and emptied when the station
// closes. A file that uses a few of them includes their own headers; the element classes are
// only declared here.
#include "definition/gqlbusRequestTable.h"
#include "definition/gstationLock.h"
#include "drivers/gportTable.h"
#include "registers/gregisterTable.h"
#include "registers/gstationParameterTable.h"
#include "screens/gimageTable.h"
#include "screens/gscreenTable.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriverDefinitionTable.h"
#include "stationobjects/gmaskTable.h"
#include "stationobjects/gprogramTable.h"
