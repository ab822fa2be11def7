#pragma once
// Questions asked on the terminal the program was started from, for what is done without a
// window (a setting given on the command line).
#include <string>

// True when standard input is a terminal.
bool standardInputIsTerminal();

// Writes the prompt to standard error, then reads one line from standard input, its line end
// (LF or CR LF) left out. On a terminal nothing typed is echoed, and the echo comes back
// before the program ends, even when a signal ends it during the read; a line end follows the
// hidden input. False at the end of the input or on an error. A line longer than the limit is
// read whole and cut to it.
bool readHiddenLine(const char* prompt, std::string& line);
