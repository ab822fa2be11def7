/*
 * Advances two private atomic counters, exposed through const references so that other code reads
 * live values but cannot change them.
 */
#include "network/gnetworkChangeCounts.h"

namespace {
std::atomic<int32_t> networkChanges{0};
std::atomic<int32_t> linkChanges{0};
}

const std::atomic<int32_t>& gnetworkChangeCount = networkChanges;
const std::atomic<int32_t>& glinkChangeCount = linkChanges;

void advanceNetworkChangeCount() { ++networkChanges; }

void advanceLinkChangeCounts()
{
    ++linkChanges;
    ++networkChanges;
}
