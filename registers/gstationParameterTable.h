#pragma once
// The station's parameters by name.
#include "base/gdatabaseTable.h"

class gstationParameter;

extern jhashTypedTable<gstationParameter> parameterTable;
