/*
 * Turns a field of a device's reply into the text of a string register. While the definition is
 * parsed, keywords fill the pattern list and the message field; afterwards a found field is
 * matched against the patterns, and a missing one raises the register's error.
 */
#include "registers/gregisterFilterSource.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterStringSupplement.h"

int gregisterFilterSource::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwALLOW: return allowed.add(value, true);
    case kwALLOW2: return allowed.add(value, false);
    default: break;
    }
    // Only an unknown keyword goes on to gparseObject; any other result of the field, a refusal
    // included, is final.
    const int result = gmessageField::setAttribute(token, value);
    return result != setter::unknown ? result : gparseObject::setAttribute(token, value);
}

void gregisterFilterSource::setDefaults()
{
    if (offset == offsetNotGiven)
        offset = 0;
    gparseObject::setDefaults();
}

int gregisterFilterSource::isComplete() { return !allowed.empty() && hasResponse() && gparseObject::isComplete() ? 1 : 0; }

void gregisterFilterSource::fieldFound(const char* bytes, int32_t count)
{
    gstr text(bytes, count);
    // A text that no pattern allows leaves both the value and the error flag as they were.
    if (allowed.allows(text))
        owner.setValue(std::move(text), valueChange::fresh);
}

void gregisterFilterSource::fieldMissing() { owner.owner.setError(registerError::raised, registerNews::told); }

void gregisterFilterSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
