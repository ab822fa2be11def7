#pragma once
// Whether a station's values are current: a register in error (no valid value yet, a reply
// without its field, a device that does not answer) and not masked shows no current value.
// The caller keeps the table from changing meanwhile (a linked station's lock; this computer's
// table changes only while its station opens or closes). The flags read are atomic.
#include "base/gdatabaseTable.h"

class gregister;

bool hasRegisterInError(const jhashTypedTable<gregister>& registers);
