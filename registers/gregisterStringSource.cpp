/*
 * Feeds a string register from a driver object. Keywords go to the object binding first and to the
 * general parser only if it does not know them. Afterwards the binding's callbacks turn new
 * values, masks and losses into calls on the supplement and its register.
 */
#include "registers/gregisterStringSource.h"

#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"

int gregisterStringSource::setAttribute(int32_t token, const gstr& value)
{
    const int result = gdeviceObjectBinding::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gregisterStringSource::setDefaults()
{
    gdeviceObjectBinding::setDefaults();
    gparseObject::setDefaults();
}

int gregisterStringSource::isComplete() { return gdeviceObjectBinding::isComplete() && gparseObject::isComplete() ? 1 : 0; }

gregister& gregisterStringSource::ownerRegister() { return owner.owner; }

// A missing, unusable or masked leaf yields the null text, which the supplement treats as
// different from an empty one.
gstr gregisterStringSource::deliveredText(const g2serialObjectParameterValueTreeLeaf* leaf)
{
    if (!leaf || !leaf->isUsable() || leaf->isMasked())
        return gstr();
    return leaf->getString();
}

void gregisterStringSource::valueChanged() { owner.setValue(deliveredText(deliveredLeaf), valueChange::fresh); }

void gregisterStringSource::maskChanged(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }

void gregisterStringSource::dataMissing() { owner.owner.setError(registerError::raised, registerNews::told); }
