#pragma once
// The main window's "&Brancher à...\tCtrl+B" (32792): the remote-connection dialog, run
// modally over the window; always enabled. User-interface thread.
#include <cstdint>

class gcommandTarget;
class gwindow;

constexpr uint32_t idRemoteConnect = 32792;

void bindRemoteConnectCommand(gcommandTarget& frame, gwindow* owner);
