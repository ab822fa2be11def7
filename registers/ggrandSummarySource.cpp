/*
 * Prepares its register for the summary role, with retrigger on and out of the totals, before
 * joining the list, then passes the list's calls to the supplement and the register.
 */
#include "registers/ggrandSummarySource.h"

#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

void ggrandSummarySource::setDefaults()
{
    owner.owner.retrigger = 1;
    owner.owner.countsInTotals = 0;
    joinGrandSummaries();
    gparseObject::setDefaults();
}

void ggrandSummarySource::setSummaryState(int32_t on) { owner.setState(on, 0, 1); }

void ggrandSummarySource::acknowledgeSummary() { owner.owner.acknowledge(); }
