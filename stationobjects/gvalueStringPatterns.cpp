/*
 * Compiles each VALUE_STRING line into a pattern list stored under its number, then tries the
 * lists one by one against received bytes.
 */
#include "stationobjects/gvalueStringPatterns.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "definition/gvalueStrings.h"

int gvalueStringPatterns::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwVALUE_STRING)
        return setter::unknown;
    const char* next = nullptr;
    uint32_t number = 0;
    if (int result = parseEntryNumber(value, lists, number, next))
        return result;
    // Compiled aside, so a refused line leaves no entry behind.
    gbytePatternList compiled;
    // Result 1 means that the pattern was the last item, so a line with more after it is refused.
    if (compiled.parseItem(next, next, false) != 1)
        return setter::badValue;
    addList(number)->swapPattern(compiled);
    return setter::accepted;
}

int gvalueStringPatterns::match(const char*& position, int64_t available, uint32_t& value) const
{
    // Checked before the cast below, which would turn -1 into 4294967295 bytes.
    if (available < 0)
        return 0;
    uint32_t length = available > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(available);
    gpatternMatch found;
    for (const gindexNode* node = lists.keys.first; node; node = node->next) {
        gbytePatternList* parts[1] = {lists.elements.data[node->index]};
        if (found.find(parts, 1, gbyteSpan{position, length}, 1, 0)) {
            // One part was searched, so position 1 is the end of the match.
            position = found.position(1);
            value = node->key;
            return 1;
        }
    }
    return 0;
}
