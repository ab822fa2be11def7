/*
 * Requests that apply one change to every register link they hold: an error or automatic masking
 * according to mode, or a station's alarm values.
 */
#include "network/glistRequest.h"

#include "network/gremoteRegisterLink.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

void glinkErrorRequest::execute()
{
    for (auto at = links.rbegin(); at != links.rend(); ++at) {
        gregister& reg = (*at)->owner.owner;
        // errorUntilValue also lifts the automatic mask, while lost leaves it as it was; a mode
        // without a case changes nothing.
        switch (mode) {
        case errorUntilValue:
            reg.setError(registerError::raised, registerNews::told);
            reg.setAutoMasked(maskState::unmasked);
            break;
        case masked: reg.setAutoMasked(maskState::masked); break;
        case lost: reg.setError(registerError::raised, registerNews::told); break;
        default: break;
        }
    }
}

void gstationAlarmsRequest::execute()
{
    for (gremoteRegisterLink* link : links)
        link->applyStationAlarms(inAlarm, unacknowledged, changed);
}
