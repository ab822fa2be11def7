#pragma once
// A REQUEST block: a message of the serial bus that the console answers as a device.
#include <cstdint>

#include "base/garray.h"
#include "base/gstr.h"
#include "definition/gdefinitionObject.h"

class gqlbusRequest : public gdefinitionObject {
public:
    uint8_t opcode = 0;         // 0 until OPCODE
    gptrArray<gstr> prefixTexts;  // PARAMETERS, in the order written; empty until given

    gdatabaseTableType* getClass() const override;
};
