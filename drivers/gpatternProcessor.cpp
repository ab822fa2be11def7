/*
 * Turns each string value from the binding into an on/off value for the owner.
 */
#include "drivers/gpatternProcessor.h"

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gpatternProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPATTERN: return parsePatternOnce(value, pattern);
    case kwINVERT: return parseYesNo(value, invert);
    default: return setter::unknown;
    }
}

void gpatternProcessor::setOwnDefaults() { settleYesNo(invert, gyesNo::no); }

void gpatternProcessor::onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                const g2serialObjectParameterValueTreeLeaf& leaf)
{
    // An unusable value goes through the match as empty text instead of being dropped, so with
    // INVERT YES and a pattern that refuses empty text the object turns on.
    gstr text = isUsableValue(leaf) ? leaf.getString() : gstr("");
    int32_t on = matchesWhole(pattern, text.c_str(), text.length) ? 1 : 0;
    owner->setBistate(holder, parameters, isYes(invert) ? !on : on);
}
