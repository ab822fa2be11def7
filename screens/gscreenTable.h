#pragma once
// The open station's screens by name.
#include "base/gdatabaseTable.h"

class gscreen;

extern jhashTypedTable<gscreen> screenTable;
