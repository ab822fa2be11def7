#include "network/gnetworkSecurity.h"

#include "base/gregistryKey.h"

std::atomic<int32_t> AllowConnect{1};
std::atomic<int32_t> ConnectAuthentication{0};
std::atomic<int32_t> AllowSignOn{1};
std::atomic<int32_t> AllowRtsRequests{0};
std::atomic<int32_t> AuthenticateAllKinds{1};

void loadNetworkSecuritySettings()
{
    gregistryKey security(gstr("Security"));
    AllowConnect = security.readInt(gstr("AllowConnect"), 1);
    ConnectAuthentication = security.readInt(gstr("ConnectAuthentication"), 0);
    AllowSignOn = security.readInt(gstr("AllowSignOn"), 1);
    AllowRtsRequests = security.readInt(gstr("AllowRtsRequests"), 0);
    AuthenticateAllKinds = security.readInt(gstr("AuthenticateAllKinds"), 1);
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
