#pragma once
// The main window's "&Options/&Sécurité" commands: "&Usagers..." (32810), "&Privilèges..."
// (32811) and "&Réseau..." (32814) run their dialogs modally. Each is enabled only while the
// local operator's level is exactly that of an administrator. User-interface thread.
#include <cstdint>

class gcommandTarget;

constexpr uint32_t idUserAccounts = 32810;
constexpr uint32_t idUserPrivileges = 32811;
constexpr uint32_t idNetworkSecurity = 32814;

void bindSecurityCommands(gcommandTarget& frame);
