#pragma once
// A record that carries what its source last read besides the flags: a 32-bit value and the
// bytes it came from. A bit collection's sections keep their current bits in it, so that a copy
// taken for one poll combines the bits the sections held then.
#include <cstdint>

#include "base/gstr.h"
#include "definition/g2serialObjectSourceData.h"

class gbyteSourceData : public g2serialObjectSourceData {
public:
    uint32_t value = 0;
    gstr bytes;

    // The noValue, autoMask and onState bits, the value and a copy of the bytes.
    g2serialObjectSourceData* clone() const override;
    const gstr& getData() const override { return bytes; }
};
