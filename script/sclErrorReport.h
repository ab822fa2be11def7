#pragma once
// The report of a script error that stopped a program, for the user of this computer. Task
// kinds that may keep their thread waiting show it and wait; the others hand it over and go
// on, because their caller (the request-queue thread, a serial-bus master, another computer)
// must not wait for a person.
#include <cstdint>

#include "base/gstr.h"

class sclError;
class sclSource;

// The line of the program text that holds a position, counted from 1.
int32_t sclErrorLine(const sclSource& program, const char* position);

// Shows the report ("Il y a eu l'erreur suivante dans le programme SCL ...") and returns once
// the user closed it.
void showProgramErrorReport(const gstr& programName, const sclError& error);
// Queues the report for a reporter thread of its own, which shows the reports one after the
// other; returns at once. Without that thread the report goes to the journal.
void postProgramErrorReport(const gstr& programName, const sclError& error);
