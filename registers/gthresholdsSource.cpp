/*
 * Turns a number from a device's reply into a digital register's value by way of the threshold
 * steps. decode handles raw bytes and value an integer already read; both end in steps.classify,
 * while a failed read raises the register's error instead.
 */
#include "registers/gthresholdsSource.h"

#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"

int gthresholdsSource::setAttribute(int32_t token, const gstr& value)
{
    // Only an unknown answer passes the keyword on, so a bad value refused by the steps stays
    // refused.
    int result = steps.setAttribute(token, value);
    if (result == setter::unknown)
        result = gnumericField::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gthresholdsSource::setDefaults()
{
    gnumericField::setDefaults();
    gparseObject::setDefaults();
}

int gthresholdsSource::isComplete()
{
    return steps.isComplete() && gnumericField::isComplete() && gparseObject::isComplete() ? 1 : 0;
}

void gthresholdsSource::decode(const char* bytes, int32_t count)
{
    double number = 0;
    if (decodeReal(type, bytes, count, number))
        owner.setValue(steps.classify(number), valueChange::fresh);
    else
        valueFailure();
}

void gthresholdsSource::value(int32_t v)
{
    // For v = -1, a signed type classifies -1 and any other 4294967295.
    owner.setValue(steps.classify(isSignedType(type) ? v : static_cast<double>(static_cast<uint32_t>(v))), valueChange::fresh);
}

void gthresholdsSource::valueFailure() { owner.owner.setError(registerError::raised, registerNews::told); }

void gthresholdsSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
