/*
 * Parses the ON and OFF patterns and reads a two-state value by trying them against received text.
 * Both patterns go through matchAt, which moves the position only on success, so after a failed
 * OFF the ON pattern starts from the same byte.
 */
#include "stationobjects/gonOffPatterns.h"

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

namespace {

int matchAt(gbytePatternList& pattern, const char*& position, int64_t available)
{
    if (!pattern.isGiven())
        return 0;
    // Clamped before the cast, since a plain cast to 32 bits would drop the high bits of a larger
    // count.
    uint32_t length = available > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(available);
    gbytePatternList* parts[1] = {&pattern};
    gpatternMatch found;
    if (!found.find(parts, 1, gbyteSpan{position, length}, 1, 0))
        return 0;
    position = found.position(1);
    return 1;
}

}

int gonOffPatterns::setAttribute(int32_t token, const gstr& value)
{
    gbytePatternList* target = token == kwON_STRING ? &onPattern : token == kwOFF_STRING ? &offPattern : nullptr;
    if (!target)
        return setter::unknown;
    if (target->isGiven())
        return setter::givenTwice;
    // Compiled aside: a refused value leaves the pattern not given.
    gbytePatternList compiled(target->allowEmpty);
    const char* next = nullptr;
    if (compiled.parseItem(value.c_str(), next, false) != 1)
        return setter::badValue;
    target->swapPattern(compiled);
    return setter::accepted;
}

int gonOffPatterns::match(const char*& position, int64_t available, uint32_t& state)
{
    if (available < 0)
        return 0;
    // The order decides ambiguous text: where both patterns match, the state is 0.
    if (matchAt(offPattern, position, available)) {
        state = 0;
        return 1;
    }
    if (matchAt(onPattern, position, available)) {
        state = 1;
        return 1;
    }
    return 0;
}
