#pragma once
// The network security switches, process-wide: whether other computers may connect, whether a
// viewer must sign on during its handshake, whether a remote user may sign on here, and
// whether remote command requests are served. Read from "Security" at start-up; the network
// security dialog stores them there and here, so that they apply at once.
#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> AllowConnect;
extern std::atomic<int32_t> ConnectAuthentication;
extern std::atomic<int32_t> AllowSignOn;
extern std::atomic<int32_t> AllowRtsRequests;
// Remote commands (kind 3) must sign on as they connect, and run what a viewer's sign-on may
// run from a screen; remote requests (kinds 4 and 5), which cannot sign on, are not granted.
// On by default: 0 serves the consoles of other programs, which cannot sign on, as before.
extern std::atomic<int32_t> AuthenticateAllKinds;

// Read at start-up from "Security" with their table's rows (base/gsettings.h): 0 is off and any
// other number on; a value that is no number gives the side that keeps the link shut (no
// connection, no remote sign-on or request, a sign-on demanded), journaled once.
void loadNetworkSecuritySettings();
// "Security\AllowClearTextSignOn", read as a sign-on asks: a password may cross the link in clear
// to or from a console older than version 511.
bool clearTextSignOnAllowed();

// The four switches of the network security dialog. The link hardening of
// AuthenticateAllKinds and AllowClearTextSignOn is set through the settings, not here.
struct gnetworkSecuritySwitches {
    int32_t allowConnect = 1;
    int32_t connectAuthentication = 0;
    int32_t allowSignOn = 1;
    int32_t allowRtsRequests = 0;
};
gnetworkSecuritySwitches currentNetworkSecurity();
// Written under "Security" in this order, then applied to the process-wide values, so that
// the link server and the sign-on decide by them at once (even when the store refused them:
// false then).
bool saveNetworkSecuritySettings(const gnetworkSecuritySwitches& switches);
