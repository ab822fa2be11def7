/*
 * Turns flag changes of single registers into two station-wide counts and passes on the moments
 * when a count leaves or reaches zero. A second alarm, from 1 to 2, therefore costs the grand
 * summaries nothing.
 */
#include "definition/gstationAlarms.h"

#include "definition/gstationState.h"
#include "registers/ggrandSummaryList.h"

int32_t gstationAlarmCount = 0;
int32_t gstationUnacknowledgedCount = 0;

namespace {
// The flags count as true or false: a change from one nonzero value to another leaves the count
// alone.
void follow(int32_t& count, int32_t before, int32_t after)
{
    if (before && !after)
        --count;
    else if (!before && after)
        ++count;
}
}

void updateStationCounters(int32_t oldAlarm, int32_t oldUnacknowledged, int32_t newAlarm, int32_t newUnacknowledged)
{
    const int32_t alarmsBefore = gstationAlarmCount;
    const int32_t unacknowledgedBefore = gstationUnacknowledgedCount;
    follow(gstationAlarmCount, oldAlarm, newAlarm);
    follow(gstationUnacknowledgedCount, oldUnacknowledged, newUnacknowledged);
    const bool unacknowledgedCrossed = (unacknowledgedBefore == 0) != (gstationUnacknowledgedCount == 0);
    const bool alarmsCrossed = (alarmsBefore == 0) != (gstationAlarmCount == 0);
    if (unacknowledgedCrossed)
        advanceStationChangeCounters();
    // The request carries the situation as values taken now, so later changes of the counts do not
    // alter it.
    if ((alarmsCrossed || unacknowledgedCrossed) && hasGrandSummaries())
        (new gstationAlarmRequest(gstationAlarmCount != 0, gstationUnacknowledgedCount != 0, !oldUnacknowledged))
            ->queue(grequestWait::senderGoesOn);
}

void gstationAlarmRequest::execute() { updateGrandSummaries(hasAlarms, hasUnacknowledged, newUnacknowledged); }
