#pragma once
// The station's text drivers (DRIVER blocks) by name.
#include "base/gdatabaseTable.h"

class gdriverDefinition;

extern jhashTypedTable<gdriverDefinition> driverTable;
