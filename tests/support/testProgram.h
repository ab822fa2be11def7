#pragma once
// What every test program's main does before any test runs (support/testMain.cpp for the
// model's programs, runUiTests for the window programs): the console's folders (settings,
// cache, runtime folder) and the home folder point into a scratch folder of the program's own,
// removed when it ends. So no test reads or writes the user's own settings, whatever a test
// leaves out, and no run depends on what an earlier run left. Fixtures that name folders of
// their own (isolatedEnvironment, consoleHome) do so on top of it, and the consoles that tests
// start inherit it.
#include <string>

void isolateTestProgram();
// The program's scratch folder; empty until isolateTestProgram.
const std::string& testProgramFolder();
