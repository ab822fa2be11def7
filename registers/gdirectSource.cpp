/*
 * Offers each keyword to the value map, then the numeric field, then the block parser, and turns
 * what the field reads into register changes. A value goes through the map to the digital
 * supplement; a failed read and the response's activity go past it to the register.
 */
#include "registers/gdirectSource.h"

#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"

int gdirectSource::setAttribute(int32_t token, const gstr& value)
{
    int result = valueMap.setAttribute(token, value);
    // Only unknown passes the keyword on; an error from the map is already the answer.
    if (result == setter::unknown)
        result = gnumericField::setAttribute(token, value);
    return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
}

void gdirectSource::setDefaults()
{
    gnumericField::setDefaults();
    gparseObject::setDefaults();
}

int gdirectSource::isComplete() { return gnumericField::isComplete() && gparseObject::isComplete() ? 1 : 0; }

void gdirectSource::value(int32_t v) { owner.setValue(valueMap.map(static_cast<uint32_t>(v)), valueChange::fresh); }

void gdirectSource::valueFailure() { owner.owner.setError(registerError::raised, registerNews::told); }

void gdirectSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
