#pragma once
// What every indicator bound to a register answers from its register: hidden registers are
// not drawn and offer no action, LOCAL ones are not sent to other computers, and the context
// menu offers masking and configuring where the register allows them.
#include <cstdint>

#include "registers/gregister.h"
#include "screens/gindObject.h"

inline int registerShown(const gregister* reg) { return reg && reg->hidden > 0 ? 0 : 1; }

inline int registerTransmitted(const gregister* reg) { return reg && reg->local > 0 ? 0 : 1; }

// The register and its mask and configure bits; null and 0 while it is hidden.
inline gregister* registerCapabilities(gregister* reg, int32_t& bits)
{
    bits = 0;
    if (!reg || reg->hidden > 0)
        return nullptr;
    if (reg->maskAllowed != 0)
        bits |= capability::mask;
    if (reg->keepSettings > 0)
        bits |= capability::configure;
    return reg;
}
