#pragma once
// The grand summaries of the station: bistate registers that follow the whole station's alarm
// situation. Each GRAND SUMMARY source joins the list at the end of its block and leaves it when
// it is destroyed; the station's alarm counts tell the list when the situation changes.
#include <cstdint>

#include "base/gqueue.h"

class ggrandSummary {
public:
    ggrandSummary() = default;
    ggrandSummary(const ggrandSummary&) = delete;
    ggrandSummary& operator=(const ggrandSummary&) = delete;
    // Leaves the list.
    virtual ~ggrandSummary();

    // At the end of the source's block.
    void joinGrandSummaries();

    // The summary register's supplement takes the state (1 on, 0 off) as a set state, so that
    // a register with retrigger raises its alarm again when it is already on.
    virtual void setSummaryState(int32_t on) = 0;
    // The summary register is acknowledged.
    virtual void acknowledgeSummary() = 0;

    gqueueObject link{this};
};

// 1 when at least one grand summary is in the list.
int hasGrandSummaries();

// Applies the station's alarm situation to every grand summary, on the request-queue thread:
// while some register is active, a new alarm sets each on again and, once no alarm waits for
// acknowledgement, each is acknowledged; with no register active each goes off.
void updateGrandSummaries(int32_t anyActive, int32_t anyUnacknowledged, int32_t newAlarm);
