#pragma once
// The station's programs by name.
#include "base/gdatabaseTable.h"

class gprogramDefinition;

extern jhashTypedTable<gprogramDefinition> programTable;
