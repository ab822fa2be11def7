#include "drivers/gsearchStringProcessor.h"

#include "definition/g2serialObject.h"
#include "definition/gkeywordTokens.h"

int gsearchStringProcessor::setOwnAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwSEARCH_STRING: {
        if (pattern.isGiven())
            return setter::givenTwice;
        gbytePatternList compiled(pattern.allowEmpty);
        const char* next = nullptr;
        if (compiled.parseItem(value.c_str(), next, false) != 1)
            return setter::badValue;
        pattern.swapPattern(compiled);
        return setter::accepted;
    }
    case kwINVERT:
        return parseBooleanKeyword(value, invert, kwYES, kwNO);
    case kwLENGTH: {
        if (length != 0)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n < 1)
            return setter::badValue;
        length = n;
        return setter::accepted;
    }
    default:
        return setter::unknown;
    }
}

void gsearchStringProcessor::setOwnDefaults()
{
    if (invert < 0)
        invert = 0;
}

void gsearchStringProcessor::onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                                    const char* bytes, int32_t available)
{
    if (length > 0 && available < length) {
        lose(holder, parameters);
        return;
    }
    int32_t on = occursIn(pattern, bytes, length > 0 ? length : available) ? 1 : 0;
    owner->setBistate(holder, parameters, invert == 1 ? !on : on);
}
