#pragma once
// The station model's tables, one per kind of block. They are filled while a station file is
// read and emptied when the station closes.
#include "base/gdatabaseTable.h"
#include "base/gsyncObjects.h"
#include "definition/gqlbusRequest.h"
#include "drivers/jserialPort.h"
#include "registers/gregister.h"
#include "registers/gstationParameter.h"
#include "screens/gimageDefinition.h"
#include "screens/gscreen.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gdriverDefinition.h"
#include "stationobjects/gprogramDefinition.h"

extern jhashTypedTable<gimageDefinition> imageTable;
extern jhashTypedTable<gscreen> screenTable;
extern jhashTypedTable<gdriverDefinition> driverTable;
extern jhashTypedTable<gmaskDefinition> maskTable;
// Shared by the four register block words, so register names are unique across classes.
extern jhashTypedTable<gregister> gregisterTable;
extern jhashTypedTable<jserialPort> gportTable;
extern jhashTypedTable<gstationParameter> parameterTable;
extern jhashTypedTable<gprogramDefinition> programTable;
extern jhashTypedTable<gqlbusRequest> requestTable;
extern jhashTypedTable<gdriver> g2driverTable;

// Guards the station model and the image library while the model is read, destroyed, or
// described to linked computers.
extern gmutex stationLock;
