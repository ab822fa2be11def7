/*
 * Sets a bistate register from the on/off value of a driver object. The binding leaves the value
 * in deliveredLeaf and valueChanged passes it on, inverted when asked; mask changes and missing
 * data go to the register itself.
 */
#include "registers/gdriverObjectStateSource.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

int gdriverObjectStateSource::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwINVERT)
        return parseYesNo(value, invert);
    int result = gdeviceObjectBinding::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gdriverObjectStateSource::setDefaults()
{
    gdeviceObjectBinding::setDefaults();
    // Settled before the block is used, so valueChanged only has to ask whether it is yes.
    settleYesNo(invert, gyesNo::no);
    gparseObject::setDefaults();
}

int gdriverObjectStateSource::isComplete() { return gdeviceObjectBinding::isComplete() && gparseObject::isComplete() ? 1 : 0; }

gregister& gdriverObjectStateSource::ownerRegister() { return owner.owner; }

void gdriverObjectStateSource::valueChanged()
{
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    // A missing, unusable or masked value counts as off before the inversion, so with INVERT YES
    // it gives state 1.
    int32_t on = leaf && leaf->isUsable() && !leaf->isMasked() && leaf->isOn() ? 1 : 0;
    owner.setState(isYes(invert) ? !on : on, 0, 1);
}

void gdriverObjectStateSource::maskChanged(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }

void gdriverObjectStateSource::dataMissing() { owner.owner.setError(registerError::raised, registerNews::told); }
