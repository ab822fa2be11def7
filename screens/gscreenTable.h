#pragma once
// The open station's screens by name.
#include "base/gdatabaseTable.h"

class gscreen;

extern jhashTypedTable<gscreen> screenTable;

// Whether a table of screens (the open station's or a followed station's) holds that screen,
// compared by address alone: a screen that went is never read.
bool tableHoldsScreen(const jhashBuckets& table, const gscreen* screen);
