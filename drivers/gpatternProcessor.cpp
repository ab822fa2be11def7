#include "drivers/gpatternProcessor.h"

#include "definition/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gpatternProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwPATTERN: {
        if (pattern.isGiven())
            return setter::givenTwice;
        // An empty text is a value a string object may hold, so the pattern may accept it.
        gbytePatternList compiled(1);
        const char* next = nullptr;
        if (compiled.parseItem(value.c_str(), next, false) != 1)
            return setter::badValue;
        pattern.swapPattern(compiled);
        return setter::accepted;
    }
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
