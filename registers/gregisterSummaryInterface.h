#pragma once
// A summary whose REGISTER list names a register: the register tells it of its changes so that
// the summary's own register can follow. The alarm summaries implement it.
#include <cstdint>

class gregisterSummaryInterface {
public:
    virtual ~gregisterSummaryInterface() = default;
    // One of the listed registers went to this state: recompute.
    virtual void recompute(int32_t state) = 0;
    // A listed register was acknowledged: the summary acknowledges itself when none of its
    // registers is an unacknowledged alarm any more.
    virtual void acknowledgeIfAllAcknowledged() = 0;
    virtual void addUnmaskedRegister() = 0;
    virtual void removeUnmaskedRegister() = 0;
};
