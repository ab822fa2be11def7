#pragma once
// The station's serial ports by name.
#include "base/gdatabaseTable.h"

class jserialPort;

extern jhashTypedTable<jserialPort> gportTable;
