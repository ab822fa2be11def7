/*
 * Holds the network security switches as atomics, fills them from the stored settings, and
 * exchanges four of them with its callers as one struct. The clear-text permission has no atomic
 * here: it is read from the settings at each call. Each switch is atomic by itself, but a load or
 * a save is not one step, so another thread may see some switches new and others still old.
 */
#include "network/gnetworkSecurity.h"

#include "base/gsettings.h"

std::atomic<int32_t> AllowConnect{1};
std::atomic<int32_t> ConnectAuthentication{0};
std::atomic<int32_t> AllowSignOn{1};
std::atomic<int32_t> AllowRtsRequests{0};
std::atomic<int32_t> AuthenticateAllKinds{1};

void loadNetworkSecuritySettings()
{
    AllowConnect = readSetting(setting(gsettingPlace::security, "AllowConnect"));
    ConnectAuthentication = readSetting(setting(gsettingPlace::security, "ConnectAuthentication"));
    AllowSignOn = readSetting(setting(gsettingPlace::security, "AllowSignOn"));
    AllowRtsRequests = readSetting(setting(gsettingPlace::security, "AllowRtsRequests"));
    AuthenticateAllKinds = readSetting(setting(gsettingPlace::security, "AuthenticateAllKinds"));
}

bool clearTextSignOnAllowed() { return readSetting(setting(gsettingPlace::security, "AllowClearTextSignOn")) != 0; }

gnetworkSecuritySwitches currentNetworkSecurity()
{
    gnetworkSecuritySwitches s;
    s.allowConnect = AllowConnect.load();
    s.connectAuthentication = ConnectAuthentication.load();
    s.allowSignOn = AllowSignOn.load();
    s.allowRtsRequests = AllowRtsRequests.load();
    return s;
}

bool saveNetworkSecuritySettings(const gnetworkSecuritySwitches& switches)
{
    using enum gsettingPlace;
    bool stored = writeSetting(setting(security, "AllowConnect"), switches.allowConnect);
    // The write stands left of && so that it runs even after an earlier one failed; the other way
    // round, one refusal would skip the writes after it.
    stored = writeSetting(setting(security, "ConnectAuthentication"), switches.connectAuthentication) && stored;
    stored = writeSetting(setting(security, "AllowSignOn"), switches.allowSignOn) && stored;
    stored = writeSetting(setting(security, "AllowRtsRequests"), switches.allowRtsRequests) && stored;
    AllowConnect = switches.allowConnect;
    ConnectAuthentication = switches.connectAuthentication;
    AllowSignOn = switches.allowSignOn;
    AllowRtsRequests = switches.allowRtsRequests;
    return stored;
}
