/*
 * Passes a summary's member counts to the supplement of its register's kind, with one
 * specialisation for each kind.
 */
#include "registers/gregisterSummarySource.h"

#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"

// Only the bistate rule needs to know whether the change could raise the summary.

template <>
void gregisterSummarySource<gregisterBistateSupplement>::applySummary(int32_t setOn)
{
    owner.applySummary(usableMembers(), activeMembers(), setOn);
}

template <>
void gregisterSummarySource<gregisterDigitalSupplement>::applySummary(int32_t)
{
    owner.applySummary(usableMembers(), activeMembers());
}

template <>
void gregisterSummarySource<gregisterAnalogSupplement>::applySummary(int32_t)
{
    // Unlike the other rules, this one also gets the full number of members, masked and failed
    // ones included.
    owner.setSummaryFraction(members.size(), usableMembers(), activeMembers());
}

template <>
void gregisterSummarySource<gregisterStringSupplement>::applySummary(int32_t)
{
    // The list is filled only because the constructor sets listsActiveMembers for this kind; for
    // another kind it would come back empty.
    owner.applySummary(usableMembers(), activeMembersLastFirst());
}
