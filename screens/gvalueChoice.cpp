/*
 * Parses, checks and applies the choice of one value from a register's list. A definition line
 * goes through parseRegisterLine and a received record through read; the mode either one yields is
 * what chosenIndex takes.
 */
#include "screens/gvalueChoice.h"

#include <cmath>
#include <utility>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

namespace valueChoice {
int32_t ofWord(int32_t word)
{
    switch (word) {
    case kwVALUE: return newest;
    case kwMINIMUM: return smallest;
    case kwMAXIMUM: return largest;
    default: return notGiven;
    }
}

size_t chosenIndex(const std::vector<double>& values, int32_t mode)
{
    // Any other mode, notGiven included, picks the last entry, the newest. The list must hold a
    // value, or size() - 1 would wrap round.
    if (mode != smallest && mode != largest)
        return values.size() - 1;
    size_t best = 0;
    // The strict comparison keeps the first of equal values: for 4, 7, 7, 2 largest gives index 1
    // and smallest index 3.
    for (size_t i = 1; i < values.size(); ++i)
        if (mode == largest ? values[best] < values[i] : values[best] > values[i])
            best = i;
    return best;
}

int32_t read(gbyteStream& stream)
{
    const uint8_t m = stream.readByte();
    if (m < newest || m > largest)
        throw fsocketError::badData;
    return m;
}

int parseRegisterLine(const gstr& value, gstr& name, int32_t& chosen, double& first, double& second)
{
    gstr readName;
    const char* next = nullptr;
    if (readName.interpretItem(value.c_str(), next) != 2 || readName.isEmpty())
        return setter::badValue;
    int32_t word = -1;
    if (parseKeywordItem(next, next, word) != 2 || ofWord(word) == notGiven)
        return setter::badValue;
    double low = 0, high = 0;
    if (parseDoubleItem(next, next, low) != 2 || !std::isfinite(low))
        return setter::badValue;
    // Earlier items must answer 2, a comma follows; this one must answer 1, the text ends, so a
    // fifth item is refused.
    if (parseDoubleItem(next, next, high) != 1 || !std::isfinite(high))
        return setter::badValue;
    name = std::move(readName);
    chosen = ofWord(word);
    first = low;
    second = high;
    return setter::accepted;
}
}
