#include "drivers/gpatternProcessor.h"

#include "definition/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gpatternProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPATTERN:
        return parsePatternOnce(value, pattern);
    case kwINVERT:
        return parseBooleanKeyword(value, invert, kwYES, kwNO);
    default:
        return setter::unknown;
    }
}

void gpatternProcessor::setOwnDefaults()
{
    if (invert < 0)
        invert = 0;
}

void gpatternProcessor::onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                const g2serialObjectParameterValueTreeLeaf& leaf)
{
    gstr text = isUsableValue(leaf) ? leaf.getString() : gstr("");
    int32_t on = matchesWhole(pattern, text.c_str(), text.length) ? 1 : 0;
    owner->setBistate(holder, parameters, invert == 1 ? !on : on);
}
