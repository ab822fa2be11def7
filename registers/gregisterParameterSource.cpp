/*
 * Passes a station parameter's new value to the register kind that follows it. Bistate and string
 * supplements receive the parameter itself, digital and analog ones its text. Each version
 * dereferences followed untested, so PARAMETER must be set before any announcement arrives.
 */
#include "registers/gregisterParameterSource.h"

#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterBistateSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"

template <>
void gregisterParameterSource<gregisterBistateSupplement>::parameterChanged()
{
    owner.applyParameterText(*followed);
}

template <>
void gregisterParameterSource<gregisterDigitalSupplement>::parameterChanged()
{
    gstr text;
    followed->getValue(text);
    owner.applyText(text);
}

template <>
void gregisterParameterSource<gregisterAnalogSupplement>::parameterChanged()
{
    gstr text;
    followed->getValue(text);
    owner.setValueFromText(text);
}

template <>
void gregisterParameterSource<gregisterStringSupplement>::parameterChanged()
{
    owner.applyParameterText(*followed);
}
