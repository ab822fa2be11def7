/*
 * Turns a text field into on or off by searching it for a byte pattern. The keyword lines set the
 * pattern, INVERT and LENGTH; onText then judges each field and hands the result to the owner.
 */
#include "drivers/gsearchStringProcessor.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gsearchStringProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSEARCH_STRING: return parsePatternOnce(value, pattern);
    case kwINVERT: return parseYesNo(value, invert);
    case kwLENGTH: return parseIntegerOnce(value, length, 0, 1);
    default: return setter::unknown;
    }
}

void gsearchStringProcessor::setOwnDefaults() { settleYesNo(invert, gyesNo::no); }

void gsearchStringProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    const char* bytes, int32_t available)
{
    if (length > 0 && available < length) {
        lose(holder, parameters);
        return;
    }
    // With LENGTH 4, a field of 6 bytes is searched in its first 4 only.
    int32_t on = occursIn(pattern, bytes, length > 0 ? length : available) ? 1 : 0;
    owner->setBistate(holder, parameters, isYes(invert) ? !on : on);
}
