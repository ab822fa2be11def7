#pragma once
// SOURCE SUMMARY of a register of any kind: the register follows the registers its REGISTER
// lines name (see gregisterSummaryInterface), by the rule of its kind: a bistate register is on
// while one of them is active, a digital one counts those in alarm, an analog one gives their
// part in alarm and a string one lists the names of the active ones. A PROGRAM given instead
// computes the value from nothing but its arguments, as a PROCESSOR source's does.
//
// A summary's value is never stale after an unmask: it is recomputed then.
#include <type_traits>

#include "registers/gregister.h"
#include "registers/gregisterSummaryInterface.h"
#include "registers/gvalueField.h"

class gregisterAnalogSupplement;
class gregisterBistateSupplement;
class gregisterDigitalSupplement;
class gregisterStringSupplement;

template <typename ownerType>
class gregisterSummarySource : public gvalueField<ownerType>, public gregisterSummaryInterface {
public:
    explicit gregisterSummarySource(ownerType& owner) : gvalueField<ownerType>(owner)
    {
        listsActiveMembers = std::is_same_v<ownerType, gregisterStringSupplement>;
    }

    int setAttribute(int32_t token, const gstr& value) override
    {
        const int result = setSummaryAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    void setDefaults() override
    {
        setSummaryDefaults();
        gparseObject::setDefaults();
    }
    int isComplete() override { return !members.empty(); }

protected:
    gregister& getRegister() override { return this->owner.owner; }
    void applySummary(int32_t setOn) override;
    void applyProcessorResult(sclProcessorTask& task) override { this->owner.applyProcessorResult(task); }
    void setRegisterAutoMasked(int32_t masked) override { getRegister().setAutoMasked(maskStateOf(masked)); }
    void setRegisterError() override { getRegister().setError(registerError::raised, registerNews::told); }
    void acknowledgeRegister() override { getRegister().acknowledge(); }
    void setRegisterRetrigger() override { getRegister().retrigger = 1; }
    void setOpenChild(gparseObject& child) override { this->openChild = &child; }
};

template <>
void gregisterSummarySource<gregisterBistateSupplement>::applySummary(int32_t setOn);
template <>
void gregisterSummarySource<gregisterDigitalSupplement>::applySummary(int32_t setOn);
template <>
void gregisterSummarySource<gregisterAnalogSupplement>::applySummary(int32_t setOn);
template <>
void gregisterSummarySource<gregisterStringSupplement>::applySummary(int32_t setOn);
