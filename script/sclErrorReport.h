#pragma once
// The report of a script error that stopped a program, for the user of this computer
// (platform/programerror.h): the message naming the program and the error, over the program's
// text with the error's place marked. Task kinds that may keep their thread waiting show it and
// wait; the others hand it over and go on, because their caller (the request-queue thread, a
// serial-bus master, another computer) must not wait for a person.
#include <cstdint>

#include "base/gstr.h"
#include "platform/programerror.h"

class sclError;
class sclSource;

// The line of the program text that holds a position, counted from 1.
int32_t sclErrorLine(const sclSource& program, const char* position);

// The report of an error raised in the program: message string 59027 with the program's name
// and the error's text, the program's text, and the error's offset in it (a place outside the
// text counts as past its end).
gprogramErrorReport sclProgramErrorReport(const sclSource& erring, const sclError& error);

// The journal line of an error raised in erring during a run of program (the same program, or
// the one whose run CALLed erring): the program's name, the line that the report marks and the
// error's text as the report gives it, one line (strings 60260 and 60261).
gstr sclErrorJournalLine(const sclSource& erring, const sclError& error, const sclSource& program);

// Shows the report and returns once the user closed it, or once the tasks are told to end.
void showProgramErrorReport(const sclSource& erring, const sclError& error);
// Hands the report to the main window (WM_USER+11) and returns at once. Reports made before
// the main window exists wait for a reporter thread of their own, which shows them one after
// the other; without that thread, or once the main window has gone, nothing is shown (the
// task journaled the error first).
void postProgramErrorReport(const sclSource& erring, const sclError& error);
