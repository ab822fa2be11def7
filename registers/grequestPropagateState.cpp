/*
 * Copies a register's state when built and gives that copy to the followers when run.
 */
#include "registers/grequestPropagateState.h"

#include "registers/gregister.h"
#include "registers/gregisterFollower.h"

// acknowledged is computed from live, so live must stay declared before it; an inactive register
// gives 0 for both.
grequestPropagateState::grequestPropagateState(const gregister& reg, int32_t value)
    : live(reg.isActive() ? 1 : 0), acknowledged(live && (reg.level < gregister::levelAlarm || reg.acknowledged) ? 1 : 0),
      error(reg.error ? 1 : 0), masked(reg.isMasked() ? 1 : 0), value(value)
{}

void grequestPropagateState::execute()
{
    for (auto f = followers.rbegin(); f != followers.rend(); ++f)
        (*f)->applyRegisterState(live, acknowledged, error, masked, value);
}
