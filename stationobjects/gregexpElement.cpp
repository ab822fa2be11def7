/*
 * Matches a pattern several times in a row, as often as an integer read earlier from the reply
 * says once an adjustment is added. The attribute lines fill in the pattern and the entry that
 * names the count. Matching then looks the count up in the run, and moves the caller's cursor only
 * when the whole row has matched.
 */
#include "stationobjects/gregexpElement.h"

#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "stationobjects/gmessageElementValues.h"

int gregexpElement::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwPATTERN)
        return parsePatternOnce(value, pattern);
    if (token == kwREPEAT_VALUE) {
        if (repeatEntry)
            return setter::givenTwice;
        return parseIntegerValueReference(list, value, repeatEntry, repeatAdjustment);
    }
    return gmessageElement::setAttribute(token, value);
}

int gregexpElement::match(g2replyRun& run, const char*& cursor, int64_t available)
{
    int64_t count = 0;
    if (!repeatEntry || !integerValue(run, repeatEntry->name, count))
        return elementMatch::cannotEvaluate;
    count += repeatAdjustment;
    // A count of 2 adjusted by -3 gives -1 and cannot be evaluated; a sum of 0 matches without
    // moving the cursor.
    if (count < 0)
        return elementMatch::cannotEvaluate;
    if (available < 0)
        return elementMatch::noMatch;
    const char* at = cursor;
    const char* end = cursor + available;
    gbytePatternList* parts[1] = {&pattern};
    for (int64_t i = 0; i < count; ++i) {
        int64_t left = end - at;
        gpatternMatch found;
        uint32_t span = left > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(left);
        if (!found.find(parts, 1, gbyteSpan{at, span}, 1, 0))
            return elementMatch::noMatch;
        const char* after = found.position(1);
        // A pattern that matched no byte would match forever: the count says no more.
        if (after == at)
            break;
        at = after;
    }
    cursor = at;
    return elementMatch::matched;
}
