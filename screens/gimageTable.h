#pragma once
// The station's images by name.
#include "base/gdatabaseTable.h"

class gimageDefinition;

extern jhashTypedTable<gimageDefinition> imageTable;
