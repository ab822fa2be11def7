#pragma once
// The main window's "Stations à &distance...\tCtrl+D" (32793): the dialog of the stations this
// computer follows, run modally by the caller's function. Enabled while at least one remote
// station exists. User-interface thread.
#include <cstdint>
#include <functional>

class gcommandTarget;

constexpr uint32_t idRemoteStations = 32793;

void bindRemoteStationsCommand(gcommandTarget& frame, std::function<void()> runDialog);
