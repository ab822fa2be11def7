/*
 * Turns an integer from a reply into the on or off state of a bistate register, while read
 * failures and changes in polling go to the register itself.
 */
#include "registers/gbitMaskStateSource.h"

#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"

int gbitMaskStateSource::setAttribute(int32_t token, const gstr& value)
{
    int result = bits.setAttribute(token, value);
    if (result == setter::unknown)
        result = gnumericField::setAttribute(token, value);
    if (result == setter::unknown)
        result = gparseObject::setAttribute(token, value);
    return result;
}

void gbitMaskStateSource::setDefaults()
{
    gnumericField::setDefaults();
    settleYesNo(bits.invert, gyesNo::no);
}

// A mask of 0 would give the same state for every value, so it counts as incomplete.
int gbitMaskStateSource::isComplete() { return bits.mask != 0 && gnumericField::isComplete(); }

void gbitMaskStateSource::value(int32_t v)
{
    // Value 5 with pattern 4 and mask 3: 5 XOR 4 is 1, and 1 AND 3 is not zero, so the state is 1.
    int32_t state = ((static_cast<uint32_t>(v) ^ bits.compare) & bits.mask) != 0 ? 1 : 0;
    if (isYes(bits.invert))
        state ^= 1;
    owner.setState(state, 0, 1);
}

void gbitMaskStateSource::valueFailure() { owner.owner.setError(registerError::raised, registerNews::told); }

void gbitMaskStateSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
