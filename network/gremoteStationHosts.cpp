/*
 * Remembers a station's nonzero computer addresses, then saves them.
 */
#include "network/gconsoleProbe.h"
#include "network/gremoteStation.h"

void gremoteStation::saveRemoteHosts() const
{
    // Runs backwards, so the list's first address is remembered last.
    for (auto address = computerList.addressList().rbegin(); address != computerList.addressList().rend(); ++address)
        if (*address != 0)
            rememberHostAddress(*address);
    saveRemoteHostAddresses();
}
