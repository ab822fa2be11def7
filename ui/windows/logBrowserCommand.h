#pragma once
// The main window's "Afficheur de &journal" (32884): shows the open journal in a separate
// program. The machine setting "LogBrowser" names it (a bare name is looked up in PATH); it gets
// the journal's path as its one argument, empty while no journal is open, never through a
// shell. Without a setting, or with a Windows program (".exe") that cannot run here, the
// desktop's viewer of text files opens the journal (xdg-open), else a pager in a terminal
// (x-terminal-emulator or xterm running sensible-pager or less). When nothing starts the
// operator is told why (no viewer on this computer, or the program set does not start), then
// asked to find a program, as often as it takes, told each time a choice does not start; only
// a program the operator chose is stored. Always enabled. User-interface thread.
#include <cstdint>

#include "base/gstr.h"

class gcommandTarget;

constexpr uint32_t idLogBrowser = 32884;

// The program "LogBrowser" names; a value wrapped whole in double quotes (as paths with blanks
// are often written) is taken without them. Empty when the value is missing, of another type,
// empty, or a Windows program.
gstr configuredLogBrowser();
// True when a log browser started.
bool startLogBrowser();

void bindLogBrowserCommand(gcommandTarget& frame);
