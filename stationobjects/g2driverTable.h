#pragma once
// The station's structured drivers (G2DRIVER blocks) by name.
#include "base/gdatabaseTable.h"

class gdriver;

extern jhashTypedTable<gdriver> g2driverTable;
