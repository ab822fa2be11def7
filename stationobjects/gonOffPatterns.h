#pragma once
// A two-state value read from received text: at the current position the OFF pattern is tried
// first, then the ON pattern; each must match where the position stands.
#include <cstdint>

#include "base/gbytePattern.h"
#include "base/gstr.h"

class gonOffPatterns {
public:
    gbytePatternList onPattern;  // ON_STRING; not given until its line
    gbytePatternList offPattern; // OFF_STRING

    // ON_STRING and OFF_STRING, one pattern item each, once each; 2 for other keywords.
    int setAttribute(int32_t token, const gstr& value);
    int isComplete() const { return onPattern.isGiven() && offPattern.isGiven(); }

    // 1 when a pattern matches at the position (with `available` bytes there): state is 0 for
    // OFF, 1 for ON, and the position moves past the match. 0 otherwise; nothing changes.
    int match(const char*& position, int64_t available, uint32_t& state);
};
