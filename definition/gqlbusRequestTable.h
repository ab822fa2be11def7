#pragma once
// The serial-bus messages the console answers as a device (REQUEST blocks) by name.
#include "base/gdatabaseTable.h"

class gqlbusRequest;

extern jhashTypedTable<gqlbusRequest> requestTable;
