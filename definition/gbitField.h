#pragma once
// The INVERT and MASK part of values taken from bits: which bits count, what they are compared
// with, and whether the result is inverted. The value sources that embed it compute the bit.
#include <cstdint>

#include "base/gstr.h"
#include "base/gyesNo.h"

class gbitField {
public:
    uint32_t mask = 0;                // 0 while MASK is not given
    uint32_t compare = 0;             // 0 when MASK gives no second number
    gyesNo invert = gyesNo::notGiven; // INVERT

    // Setter codes: 0, 3 or 4 for INVERT and MASK, 2 for any other keyword.
    int setAttribute(int32_t token, const gstr& value);
};
