#pragma once
// SOURCE PARAMETER of a register of any kind: the register follows a station parameter, named
// by PARAMETER. Each announcement of the parameter hands its current text to the kind's
// supplement, which reads it as its own kind of value (bistate ON or OFF, digital an integer,
// analog a number, string the text itself) and puts the register in error when it cannot.
//
// The value is never polled, so an unmasked register need not wait for a fresh one.
#include "definition/gkeywordTokens.h"
#include "registers/gstationParameter.h"
#include "registers/gvalueField.h"

class gregisterAnalogSupplement;
class gregisterBistateSupplement;
class gregisterDigitalSupplement;
class gregisterStringSupplement;

template <typename ownerType>
class gregisterParameterSource : public gvalueField<ownerType>, public gstationParameterListener {
public:
    explicit gregisterParameterSource(ownerType& owner) : gvalueField<ownerType>(owner) {}

    int setAttribute(int32_t token, const gstr& value) override
    {
        return token == kwPARAMETER ? follow(value) : gparseObject::setAttribute(token, value);
    }
    int isComplete() override { return followed != nullptr; }
    int getElementCount() override { return 1; }
    void parameterChanged() override;
};

template <>
void gregisterParameterSource<gregisterBistateSupplement>::parameterChanged();
template <>
void gregisterParameterSource<gregisterDigitalSupplement>::parameterChanged();
template <>
void gregisterParameterSource<gregisterAnalogSupplement>::parameterChanged();
template <>
void gregisterParameterSource<gregisterStringSupplement>::parameterChanged();
