#pragma once
// Starting a program call of the station (a screen's ACK_CONTROL, a PROGRAM control) as a task
// that talks to the user of this computer.
#include <cstdint>

#include "base/gthreadBudget.h"

class gargumentList;

// Starts the call's program, with its arguments, after startDelay milliseconds on a thread of
// its own, as a program of the kind given. Nothing while script tasks may not start, or when
// the call names no defined program. A call without arguments that finds the same one still
// waiting for its thread joins it.
void startProgramTask(const gargumentList& call, int32_t startDelay, threadHolder holder);
