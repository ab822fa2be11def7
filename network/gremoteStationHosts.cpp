#include "network/gconsoleProbe.h"
#include "network/gremoteStation.h"

void gremoteStation::saveRemoteHosts() const
{
    for (auto address = addresses.rbegin(); address != addresses.rend(); ++address)
        if (*address != 0)
            rememberHostAddress(*address);
    saveRemoteHostAddresses();
}
