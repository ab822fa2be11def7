#pragma once
// Look-ups by name in a structured driver's tables for the objects that refer to its data
// objects and commands. An object that is not defined yet is made (an undefined reference
// until its block comes), so references may come before definitions in the station file.
#include "base/gstr.h"

class gdriver;
class g2command;
class g2serialObject;

// The data object, recorded as the driver's (its owner).
g2serialObject* findDriverObject(gdriver& driver, const gstr& name);
// The command, recorded as the driver's.
g2command* findDriverCommand(gdriver& driver, const gstr& name);
