#include "network/gnetworkSecurity.h"

#include "base/gregistryKey.h"

std::atomic<int32_t> AllowConnect{1};
std::atomic<int32_t> ConnectAuthentication{0};
std::atomic<int32_t> AllowSignOn{1};
std::atomic<int32_t> AllowRtsRequests{0};
std::atomic<int32_t> AuthenticateAllKinds{0};

void loadNetworkSecuritySettings()
{
    gregistryKey security(gstr("Security"));
    AllowConnect = security.readInt(gstr("AllowConnect"), 1);
    ConnectAuthentication = security.readInt(gstr("ConnectAuthentication"), 0);
    AllowSignOn = security.readInt(gstr("AllowSignOn"), 1);
    AllowRtsRequests = security.readInt(gstr("AllowRtsRequests"), 0);
    AuthenticateAllKinds = security.readInt(gstr("AuthenticateAllKinds"), 0);
}
