#pragma once
// MASK and ROTATE_LEFT of a value section: a number is rotated left, XORed with a fixed value
// and masked. A rotation of -31..31 is kept modulo 32 (-1 is a right rotation by one).
#include <cstdint>

#include "base/gstr.h"

class gmaskRotation {
public:
    uint32_t mask = 0;
    uint32_t xorValue = 0;
    int32_t maskGiven = 0;
    int32_t rotateLeft = -1; // -1 until ROTATE_LEFT, then 0..31

    // MASK mask[, XOR value] (a mask that is not 0) and ROTATE_LEFT n, each once; 2 for other
    // keywords.
    int setAttribute(int32_t token, const gstr& value);
    void setDefaults();
    int isComplete() const { return maskGiven; }

    // ((number rotated left by ROTATE_LEFT + extra, modulo 32) XOR value) AND mask.
    uint32_t apply(uint32_t number, uint32_t extraRotation) const;
};
