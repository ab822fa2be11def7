#pragma once
// The VALUE_STRING patterns of a digital decoder or processor: one pattern per value number; a
// received text is the value of the first pattern, in ascending number order, that it begins
// with.
#include <cstdint>

#include "base/garray.h"
#include "base/gbytePattern.h"
#include "base/gstr.h"

class gvalueStringPatterns {
public:
    gindexedPtrArray<gbytePatternList> lists;

    // VALUE_STRING "n, pattern": setter codes 0, 3 or 4 (n has a pattern already); 2 for other
    // keywords.
    int setAttribute(int32_t token, const gstr& value);
    // At least one value string was given.
    int isComplete() const { return lists.count() > 0; }
    // A new empty pattern list for the number (no empty match allowed), or null when it has one.
    gbytePatternList* addList(uint32_t number) { return lists.addNew(number); }

    // On a match at position (with `available` bytes there): 1, value takes the pattern's
    // number and position moves past the match; otherwise 0 and nothing changes.
    int match(const char*& position, int64_t available, uint32_t& value) const;
};
