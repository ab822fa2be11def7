#include "drivers/gvalueListProcessor.h"

#include <algorithm>

#include "definition/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gvalueListProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwVALUES: {
        if (!values.empty())
            return setter::givenTwice;
        std::vector<uint32_t> read;
        const char* next = value.c_str();
        int result = 2;
        while (result == 2) {
            uint32_t n = 0;
            result = parseUnsignedItem(next, next, n);
            if (result == 0)
                return setter::badValue;
            read.push_back(n);
        }
        values.swap(read);
        return setter::accepted;
    }
    case kwINVERT:
        return parseBooleanKeyword(value, invert, kwYES, kwNO);
    default:
        return setter::unknown;
    }
}

void gvalueListProcessor::setOwnDefaults()
{
    if (invert < 0)
        invert = 0;
}

void gvalueListProcessor::onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                  const g2serialObjectParameterValueTreeLeaf& leaf)
{
    uint32_t v = isUsableValue(leaf) ? leaf.digital : 0;
    int32_t on = std::find(values.begin(), values.end(), v) != values.end() ? 1 : 0;
    owner->setBistate(holder, parameters, invert == 1 ? !on : on);
}
