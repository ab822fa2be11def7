#pragma once
// The main window's Options commands that open the operator's dialogs on the open station's
// registers and devices, each run modally without a parent. A command is enabled while a
// station is loaded that has something of its kind and the signed-on user's level reaches the
// level of its right; the handlers do not check again. User-interface thread.
#include <cstdint>

class gcommandTarget;

constexpr uint32_t idHardwareControl = 32817; // "&Matériel..."
constexpr uint32_t idMaskData = 32821;        // "Mas&quer données..."
constexpr uint32_t idSetLimits = 32807;       // "Modifier &limites..."
constexpr uint32_t idSetDelays = 32805;       // "Modifier &délais de réaction..."
constexpr uint32_t idConfigureData = 32823;   // "Co&nfigurer données..."

void bindOperatorDialogCommands(gcommandTarget& frame);
