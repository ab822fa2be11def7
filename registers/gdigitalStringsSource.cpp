/*
 * Turns a field of a device's reply into the register's value. The message field base locates the
 * field and calls fieldFound or fieldMissing; the patterns then choose the value, and failure on
 * either path raises the same register error.
 */
#include "registers/gdigitalStringsSource.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"

int gdigitalStringsSource::setAttribute(int32_t token, const gstr& value)
{
    // The pattern list knows its entries as VALUE_STRING, so TRIGGER is translated here, before
    // the message field can see it.
    if (token == kwTRIGGER)
        return patterns.setAttribute(kwVALUE_STRING, value);
    const int result = gmessageField::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gdigitalStringsSource::setDefaults()
{
    if (offset == offsetNotGiven)
        offset = 0;
    gparseObject::setDefaults();
}

int gdigitalStringsSource::isComplete() { return patterns.isComplete() && key.isGiven() && hasResponse(); }

void gdigitalStringsSource::fieldFound(const char* bytes, int32_t count)
{
    const char* position = bytes;
    uint32_t value = 0;
    // value is delivered only after a match, so its initial 0 never reaches the register.
    if (patterns.match(position, count, value))
        owner.setValue(value, valueChange::fresh);
    else
        owner.owner.setError(registerError::raised, registerNews::told);
}

void gdigitalStringsSource::fieldMissing() { owner.owner.setError(registerError::raised, registerNews::told); }

void gdigitalStringsSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
