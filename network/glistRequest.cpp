#include "network/glistRequest.h"

#include "network/gremoteRegisterLink.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

void glinkErrorRequest::execute()
{
    for (auto at = links.rbegin(); at != links.rend(); ++at) {
        gregister& reg = (*at)->owner.owner;
        switch (mode) {
        case errorUntilValue:
            reg.setError(1, 0);
            reg.setAutoMasked(0);
            break;
        case masked: reg.setAutoMasked(1); break;
        case lost: reg.setError(1, 0); break;
        default: break;
        }
    }
}

void gstationAlarmsRequest::execute()
{
    for (gremoteRegisterLink* link : links)
        link->applyStationAlarms(inAlarm, unacknowledged, changed);
}
