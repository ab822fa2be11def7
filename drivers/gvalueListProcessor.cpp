/*
 * Turns a digital value into on or off by looking it up in a configured list, with an optional
 * inversion.
 */
#include "drivers/gvalueListProcessor.h"

#include <algorithm>

#include "stationobjects/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gvalueListProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwVALUES: {
        if (!values.empty())
            return setter::givenTwice;
        // Parsed into a local list, so a bad line leaves values empty and a later VALUES line can
        // still be accepted.
        gvector<uint32_t> read;
        if (!parseUnsignedList(value.c_str(), read))
            return setter::badValue;
        values.assign(read.begin(), read.end());
        return setter::accepted;
    }
    case kwINVERT: return parseYesNo(value, invert);
    default: return setter::unknown;
    }
}

void gvalueListProcessor::setOwnDefaults() { settleYesNo(invert, gyesNo::no); }

void gvalueListProcessor::onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                  const g2serialObjectParameterValueTreeLeaf& leaf)
{
    // An unusable value is looked up as 0 and then inverted like the others: with VALUES 1,2 and
    // INVERT YES it gives on.
    uint32_t v = isUsableValue(leaf) ? leaf.digital : 0;
    int32_t on = std::find(values.begin(), values.end(), v) != values.end() ? 1 : 0;
    owner->setBistate(holder, parameters, isYes(invert) ? !on : on);
}
