#include "registers/gregisterLiteralSource.h"

#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"

int gregisterLiteralSource::setAttribute(int32_t token, const gstr& value)
{
    const int result = gmessageField::setAttribute(token, value);
    return result != setter::unknown ? result : gparseObject::setAttribute(token, value);
}

void gregisterLiteralSource::setDefaults()
{
    if (offset == offsetNotGiven)
        offset = 0;
    gparseObject::setDefaults();
}

int gregisterLiteralSource::isComplete() { return hasResponse() && gparseObject::isComplete() ? 1 : 0; }

void gregisterLiteralSource::fieldFound(const char* bytes, int32_t count)
{
    owner.setValue(gstr(bytes, count), valueChange::fresh);
}

void gregisterLiteralSource::fieldMissing() { owner.setValue(gstr(), valueChange::fresh); }

// A device that did not answer said nothing: its last text is no longer known, which is not
// the empty text that would clear the alarm and be journaled.
void gregisterLiteralSource::replyMissing() { owner.owner.setError(registerError::raised, registerNews::told); }

void gregisterLiteralSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
