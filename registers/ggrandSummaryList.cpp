#include "registers/ggrandSummaryList.h"

#include "base/glockOrder.h"

namespace {
gqueue& grandSummaries()
{
    // Never destroyed: sources may leave it from static objects' destructors.
    static gqueue& list = *new gqueue(glockRank::grandSummaries);
    return list;
}
}

ggrandSummary::~ggrandSummary()
{
    gmutexLock lock(grandSummaries().mutex);
    link.remove();
}

void ggrandSummary::joinGrandSummaries()
{
    gmutexLock lock(grandSummaries().mutex);
    if (!link.owner)
        link.queue(grandSummaries());
}

int hasGrandSummaries()
{
    gqueue& list = grandSummaries();
    gmutexLock lock(list.mutex);
    return list.oldest ? 1 : 0;
}

void updateGrandSummaries(int32_t anyActive, int32_t anyUnacknowledged, int32_t newAlarm)
{
    gqueue& list = grandSummaries();
    // Held across the walk: a source leaves only at the model's destruction, after the
    // request-queue thread has stopped, so this never waits behind a register change.
    gmutexLock lock(list.mutex);
    for (gqueueObject* at = list.oldest; at; at = at->newer) {
        ggrandSummary* summary = at->get<ggrandSummary>();
        if (!anyActive) {
            summary->setSummaryState(0);
            continue;
        }
        if (newAlarm)
            summary->setSummaryState(1);
        if (!anyUnacknowledged)
            summary->acknowledgeSummary();
    }
}
