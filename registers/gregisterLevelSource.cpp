/*
 * Feeds an analog register with numbers from a device's reply. Text and real fields arrive through
 * decode, integers through value; both end in apply, which scales the number and sets it. Whatever
 * gives no finite number ends in valueFailure, which raises the register's error.
 */
#include "registers/gregisterLevelSource.h"

#include <cmath>

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"

namespace {
int setScaleOnce(const gstr& value, double& field)
{
    if (field != HUGE_VAL)
        return setter::givenTwice;
    double d = 0;
    // Infinity must be refused: it would equal the mark for "not given", and setDefaults would
    // replace it.
    if (parseDouble(value.c_str(), d) != 1 || !std::isfinite(d))
        return setter::badValue;
    field = d;
    return setter::accepted;
}
} // namespace

int gregisterLevelSource::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwFACTOR: return setScaleOnce(value, factor);
    case kwVALUE_OFFSET: return setScaleOnce(value, valueOffset);
    default: break;
    }
    const int result = gnumericField::setAttribute(token, value);
    return result != setter::unknown ? result : gparseObject::setAttribute(token, value);
}

void gregisterLevelSource::setDefaults()
{
    if (valueOffset == HUGE_VAL)
        valueOffset = 0.0;
    if (factor == HUGE_VAL)
        factor = 1.0;
    gnumericField::setDefaults();
    gparseObject::setDefaults();
}

int gregisterLevelSource::isComplete() { return gnumericField::isComplete() && gparseObject::isComplete(); }

bool gregisterLevelSource::decodeNumber(int32_t type, const char* bytes, int32_t count, double& out)
{
    return decodeReal(type, bytes, count, out);
}

void gregisterLevelSource::decode(const char* bytes, int32_t count)
{
    double v = 0;
    if (decodeNumber(type, bytes, count, v))
        apply(v);
    else
        valueFailure();
}

// An unsigned type has its 32 bits read again as unsigned: -1 becomes 4294967295.
void gregisterLevelSource::value(int32_t v) { apply(isSignedType(type) ? v : static_cast<double>(static_cast<uint32_t>(v))); }

void gregisterLevelSource::apply(double v)
{
    // With FACTOR 0.5 and VALUE_OFFSET -10, a raw 100 gives 40. Finite operands can still overflow
    // here, hence the test of the result.
    const double scaled = v * factor + valueOffset;
    if (!std::isfinite(scaled)) {
        valueFailure();
        return;
    }
    owner.setValue(scaled, 0, valueChange::fresh);
}

void gregisterLevelSource::valueFailure() { owner.owner.setError(registerError::raised, registerNews::told); }

// A nonzero flag sets the automatic mask, zero lifts it.
void gregisterLevelSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
