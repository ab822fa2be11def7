#pragma once
// The main window's "Changer &mot de passe..." (32809): dialog 165 for the user signed on at
// this console itself (not through a link or a serial-bus port), then the accounts saved.
// Enabled while such a user is signed on. User-interface thread.
#include <cstdint>

class gcommandTarget;

constexpr uint32_t idChangePassword = 32809;

void bindChangePasswordCommand(gcommandTarget& frame);
