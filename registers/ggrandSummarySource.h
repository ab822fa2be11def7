#pragma once
// SOURCE GRAND SUMMARY of a bistate register: the register follows the whole station. It is
// on while any register is active, raised again by a new alarm that comes while no other one
// waits, acknowledged with the last acknowledgement and off when nothing is active. It takes
// no part in the counts it follows, so it never keeps itself on.
#include "registers/ggrandSummaryList.h"
#include "registers/gvalueField.h"

class gregisterBistateSupplement;

class ggrandSummarySource : public gvalueField<gregisterBistateSupplement>, public ggrandSummary {
public:
    explicit ggrandSummarySource(gregisterBistateSupplement& owner) : gvalueField(owner) {}

    // Joins the station's grand summaries.
    void setDefaults() override;
    void setSummaryState(int32_t on) override;
    void acknowledgeSummary() override;
};
