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
// Remote commands (kind 3) and remote-value watchers (kind 6) must sign on too, as a viewer
// does under ConnectAuthentication. Consoles of other programs cannot, so it is off by default.
extern std::atomic<int32_t> AuthenticateAllKinds;

// Missing values, or values that are not numbers, take their defaults: 1, 0, 1, 0, 0.
void loadNetworkSecuritySettings();
