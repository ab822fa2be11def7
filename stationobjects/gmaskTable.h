#pragma once
// The station's masks (MASK blocks) by name.
#include "base/gdatabaseTable.h"

class gmaskDefinition;

extern jhashTypedTable<gmaskDefinition> maskTable;
