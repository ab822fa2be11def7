/*
 * Builds a sorted table of thresholds from attribute lines and maps a number to the value of the
 * highest one it reaches. Unknown keywords are handed back to the caller.
 */
#include "stationobjects/gthresholdList.h"

#include <memory>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

int gthresholdList::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwBOTTOM: {
        if (bottomGiven)
            return setter::givenTwice;
        uint32_t n = 0;
        if (parseUnsigned(value.c_str(), n) != 1)
            return setter::badValue;
        bottom = n;
        // A separate flag is needed because 0 is a valid bottom value.
        bottomGiven = 1;
        return setter::accepted;
    }
    case kwTHRESHOLD: {
        auto entry = std::make_unique<gthresholdEntry>();
        const char* next = nullptr;
        if (parseDoubleItem(value.c_str(), next, entry->key) != 2 || parseUnsignedItem(next, next, entry->value) != 1)
            return setter::badValue;
        // A threshold listed already, or one that is not a number, has no place in the order.
        if (!thresholds.insert(entry.get()))
            return setter::badValue;
        // The list holds the entry from here on; a refused one is freed by its unique_ptr.
        entry.release();
        return setter::accepted;
    }
    default: return setter::unknown;
    }
}

uint32_t gthresholdList::classify(double number) const
{
    // With bottom 0 and thresholds 10 for 1 and 20 for 2, the number 9.9 gives 0, 10 gives 1 and
    // 25 gives 2.
    const gthresholdEntry* reached = thresholds.findAtOrBelow(number);
    return reached ? reached->value : bottom;
}
