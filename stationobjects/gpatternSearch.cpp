#include "stationobjects/gpatternSearch.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

int gpatternSearch::setAttribute(int32_t token, const gstr& value)
{
    gbytePatternList* list = token == kwPREFIX ? &prefix : token == kwPATTERN ? &pattern : token == kwSUFFIX ? &suffix : nullptr;
    if (!list)
        return setter::unknown;
    if (list->isGiven())
        return setter::givenTwice;
    // Compiled aside: a value of more than one item must leave the list not given.
    gbytePatternList compiled(list->allowEmpty);
    const char* next = nullptr;
    if (compiled.parseItem(value.c_str(), next, false) != 1)
        return setter::badValue;
    list->swapPattern(compiled);
    return setter::accepted;
}

int gpatternSearch::extract(const char*& position, int64_t available, gstr& out)
{
    if (!pattern.isGiven() || available < 0)
        return 0;
    // Bounded so that every match length fits the 32-bit length of a string; a reply is never
    // that long.
    uint32_t length = available > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(available);
    bool hasSuffix = suffix.isGiven();
    gbytePatternList* parts[3] = {prefix.isGiven() ? &prefix : nullptr, &pattern, &suffix};
    gpatternMatch match;
    // Without a suffix the pattern is the last part, so that its last repeat takes all it can.
    if (!match.find(parts, hasSuffix ? 3 : 2, gbyteSpan{position, length}, 1, hasSuffix ? 0 : 2))
        return 0;
    const char* start = match.position(1);
    const char* end = match.position(2);
    out.assign(start, static_cast<int32_t>(end - start));
    position = hasSuffix ? match.position(3) : end;
    return 1;
}
