#pragma once
// The reading of a program's named arguments, shared by the local and the remote calls.
#include "script/sclTask.h"
#include "stationobjects/gargumentList.h"

// The value that follows an argument's name (nameValue, read at nameStart), of the kind the
// name announces, added to the list. A name without a kind, or given twice, is an error at it.
sclKeyword* readArgumentValue(sclTask& task, sclValue& nameValue, const char* nameStart, gargumentList& list);
