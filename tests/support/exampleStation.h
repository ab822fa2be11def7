#pragma once
// The example station of examples/ (a pump on a serial line), as a test runs it: its port on
// the simulated pump's pseudo-terminal instead of the fixed link the example names.
#include <string>

std::string exampleStation(const std::string& devicePath);
