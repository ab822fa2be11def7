#pragma once
// The main window's "Nouvelle fenêtre..." (57648, Ctrl+N): with at least one remote station the
// dialog that chooses the station first, else the one on this computer's screens. Enabled
// while the open station has a screen or a remote station exists. User-interface thread.
#include <cstdint>

class gcommandTarget;

constexpr uint32_t idNewWindow = 57648;

void bindNewWindowCommand(gcommandTarget& frame);
