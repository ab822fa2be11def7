/*
 * Tests the masked bits of a driver object's value and sets the bistate register from the result.
 * The binding leaves the value in deliveredLeaf, which valueChanged reads; mask changes and
 * missing data go straight to the register behind the supplement.
 */
#include "registers/gdriverObjectBitMaskSource.h"

#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

int gdriverObjectBitMaskSource::setAttribute(int32_t token, const gstr& value)
{
    int result = bits.setAttribute(token, value);
    if (result == setter::unknown)
        result = gdeviceObjectBinding::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gdriverObjectBitMaskSource::setDefaults()
{
    gdeviceObjectBinding::setDefaults();
    settleYesNo(bits.invert, gyesNo::no);
    gparseObject::setDefaults();
}

int gdriverObjectBitMaskSource::isComplete()
{
    // With a mask of 0 the test in valueChanged could give nothing but 0, so such a block is not
    // complete.
    return bits.mask != 0 && gdeviceObjectBinding::isComplete() && gparseObject::isComplete() ? 1 : 0;
}

gregister& gdriverObjectBitMaskSource::ownerRegister() { return owner.owner; }

void gdriverObjectBitMaskSource::valueChanged()
{
    const g2serialObjectParameterValueTreeLeaf* leaf = deliveredLeaf;
    // The 0 that stands in for an unusable value is still compared: with compare 4 and mask 4, (0
    // ^ 4) & 4 is 4, so the state is 1 before any inversion.
    const uint32_t value = leaf && leaf->isUsable() && !leaf->isMasked() ? leaf->digital : 0;
    int32_t state = ((value ^ bits.compare) & bits.mask) != 0 ? 1 : 0;
    if (isYes(bits.invert))
        state ^= 1;
    owner.setState(state, 0, 1);
}

void gdriverObjectBitMaskSource::maskChanged(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }

void gdriverObjectBitMaskSource::dataMissing() { owner.owner.setError(registerError::raised, registerNews::told); }
