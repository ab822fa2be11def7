#pragma once
// VALUE_MAP "received, delivered": numbers that a digital reader replaces by others. A received
// number is mapped at most once; numbers without an entry pass unchanged.
#include <cstdint>

#include "base/gsortedList.h"
#include "base/gstr.h"

struct gvalueMapEntry : gsortedListNode<gvalueMapEntry, uint32_t> {
    uint32_t to = 0;
};

class gvalueMap {
public:
    gsortedList<gvalueMapEntry> entries;

    // VALUE_MAP: exactly two unsigned numbers; 3 for anything else or a received number that is
    // mapped already (the map is unchanged). 2 for other keywords.
    int setAttribute(int32_t token, const gstr& value);
    uint32_t map(uint32_t received) const;
};
