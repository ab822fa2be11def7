#include "registers/gregisterSummarySource.h"

#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"

// Only the bistate rule needs to know whether the change could raise the summary.

template <>
void gregisterSummarySource<gregisterBistateSupplement>::applySummary(const std::vector<gregister*>& registers,
                                                                       int32_t setOn)
{
    owner.applySummary(registers, setOn);
}

template <>
void gregisterSummarySource<gregisterDigitalSupplement>::applySummary(const std::vector<gregister*>& registers,
                                                                       int32_t)
{
    owner.applySummary(registers);
}

template <>
void gregisterSummarySource<gregisterAnalogSupplement>::applySummary(const std::vector<gregister*>& registers,
                                                                      int32_t)
{
    owner.setSummaryFraction(registers);
}

template <>
void gregisterSummarySource<gregisterStringSupplement>::applySummary(const std::vector<gregister*>& registers,
                                                                      int32_t)
{
    owner.applySummary(registers);
}
