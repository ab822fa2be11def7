/*
 * Passes bound() to the shared register queries, which accept null: an unbound indicator counts as
 * visible and transmitted, is not in alarm, and ignores acknowledge.
 */
#include "screens/gindRegisterObject.h"

#include "screens/gindRegisterQueries.h"

int gindRegisterObject::isVisible() { return registerShown(bound()); }

int gindRegisterObject::isTransmitted() { return registerTransmitted(bound()); }

void gindRegisterObject::acknowledge() { acknowledgeRegister(bound()); }

int gindRegisterObject::isInAlarm() { return registerInAlarm(bound()); }

int gindRegisterObject::isAlarmPending() { return registerAlarmPending(bound()); }
