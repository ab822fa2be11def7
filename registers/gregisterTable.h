#pragma once
// The station's registers by name. Shared by the four register block words, so register names
// are unique across classes.
#include "base/gdatabaseTable.h"

class gregister;

extern jhashTypedTable<gregister> gregisterTable;
