#pragma once
// The station-wide alarm counts: how many registers are active (in alarm) and how many of
// those wait for acknowledgement. Registers report every change of their two flags on the
// request-queue thread, so the counts need no lock; the close sets them to 0 only after that
// thread has stopped. The grand summaries follow the counts' zero crossings.
#include <cstdint>

#include "base/grequest.h"

extern int32_t gstationAlarmCount;
extern int32_t gstationUnacknowledgedCount;

// A register's alarm flags changed from (oldAlarm, oldUnacknowledged) to (newAlarm,
// newUnacknowledged). A zero crossing of the unacknowledged count raises the change counters;
// a zero crossing of either count, while the station has grand summaries, queues a
// gstationAlarmRequest for them.
void updateStationCounters(int32_t oldAlarm, int32_t oldUnacknowledged, int32_t newAlarm, int32_t newUnacknowledged);

// Hands the open station's alarm situation, on the request-queue thread, to its grand
// summaries. (A linked station's goes to the links that follow it: gstationAlarmsRequest.)
class gstationAlarmRequest : public grequest {
public:
    gstationAlarmRequest(int32_t hasAlarms, int32_t hasUnacknowledged, int32_t newUnacknowledged)
        : hasAlarms(hasAlarms), hasUnacknowledged(hasUnacknowledged), newUnacknowledged(newUnacknowledged)
    {}
    void execute() override;

    int32_t hasAlarms;
    int32_t hasUnacknowledged;
    int32_t newUnacknowledged;
};
