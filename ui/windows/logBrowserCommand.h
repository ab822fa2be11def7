#pragma once
// The main window's "Afficheur de &journal" (32884): starts the separate log browser on the
// open journal. The program is the machine setting "LogBrowser" (a bare name is looked up in
// PATH); it gets the journal's path as its one argument, empty while no journal is open, never
// through a shell. When it cannot be started the operator is asked to find it, as often as it
// takes; only a program that started is stored back. Always enabled. User-interface thread.
#include <cstdint>

#include "base/gstr.h"

class gcommandTarget;

constexpr uint32_t idLogBrowser = 32884;

// The program "LogBrowser" names, its default when the value is missing, of another type or
// empty; a value wrapped whole in double quotes (as paths with blanks are often written) is
// taken without them.
gstr configuredLogBrowser();
// True when a log browser started.
bool startLogBrowser();

void bindLogBrowserCommand(gcommandTarget& frame);
