/*
 * Sets a bistate register according to whether a field of a device's reply holds a byte pattern.
 * Attributes not handled here go to the message field first and, if unknown there too, to the
 * parse object. A reply then ends in fieldFound, which searches the bytes and sets the state, or
 * in fieldMissing, which raises the register's error.
 */
#include "registers/gsearchStringSource.h"

#include "definition/gkeywordTokens.h"
#include "registers/gregister.h"
#include "registers/gregisterBistateSupplement.h"
#include "stationobjects/gdriverDefinition.h"

int gsearchStringSource::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwINVERT: return parseYesNo(value, invert);
    case kwSEARCH_STRING: return parsePatternOnce(value, pattern, false);
    default: {
        int result = gmessageField::setAttribute(token, value);
        return result == setter::unknown ? gparseObject::setAttribute(token, value) : result;
    }
    }
}

void gsearchStringSource::setDefaults()
{
    if (offset == offsetNotGiven)
        offset = 0;
    settleYesNo(invert, gyesNo::no);
}

int gsearchStringSource::isComplete() { return pattern.isGiven() && hasResponse(); }

void gsearchStringSource::fieldFound(const char* bytes, int32_t count)
{
    gbytePatternList* parts[1] = {&pattern};
    int32_t state = match.find(parts, 1, gbyteSpan{bytes, static_cast<uint32_t>(count)}, 0, 0) ? 1 : 0;
    // The XOR swaps the two states: with INVERT YES a match gives 0 and no match gives 1.
    if (isYes(invert))
        state ^= 1;
    owner.setState(state, 0, 1);
}

void gsearchStringSource::fieldMissing() { owner.owner.setError(registerError::raised, registerNews::told); }

void gsearchStringSource::setResponseActivity(int32_t flag) { owner.owner.setAutoMasked(maskStateOf(flag)); }
