#include "network/gnetworkSecurity.h"

#include "base/gregistryKey.h"

std::atomic<int32_t> AllowConnect{1};
std::atomic<int32_t> ConnectAuthentication{0};
std::atomic<int32_t> AllowSignOn{1};
std::atomic<int32_t> AllowRtsRequests{0};
std::atomic<int32_t> AuthenticateAllKinds{1};

void loadNetworkSecuritySettings()
{
    // Switches: 0 or 1.
    gregistryKey security(gstr("Security"));
    AllowConnect = readRangedSetting(security, gstr("AllowConnect"), 1, {0, 1});
    ConnectAuthentication = readRangedSetting(security, gstr("ConnectAuthentication"), 0, {0, 1});
    AllowSignOn = readRangedSetting(security, gstr("AllowSignOn"), 1, {0, 1});
    AllowRtsRequests = readRangedSetting(security, gstr("AllowRtsRequests"), 0, {0, 1});
    AuthenticateAllKinds = readRangedSetting(security, gstr("AuthenticateAllKinds"), 1, {0, 1});
}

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
    gregistryKey security(gstr("Security"));
    bool stored = security.writeInt(gstr("AllowConnect"), switches.allowConnect);
    stored = security.writeInt(gstr("ConnectAuthentication"), switches.connectAuthentication) && stored;
    stored = security.writeInt(gstr("AllowSignOn"), switches.allowSignOn) && stored;
    stored = security.writeInt(gstr("AllowRtsRequests"), switches.allowRtsRequests) && stored;
    AllowConnect = switches.allowConnect;
    ConnectAuthentication = switches.connectAuthentication;
    AllowSignOn = switches.allowSignOn;
    AllowRtsRequests = switches.allowRtsRequests;
    return stored;
}
