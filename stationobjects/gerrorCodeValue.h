#pragma once
// An error code that a template declares (ERROR_CODE name, NUMERICAL VALUE n or STRING VALUE
// text): the value that an error reply carries when the device reports that error.
#include <cstdint>

#include "base/gobject.h"
#include "base/gstr.h"

class gerrorCodeValue : public gobject {
public:
    static constexpr int32_t none = 0;
    static constexpr int32_t numerical = 1;
    static constexpr int32_t text = 2;

    int32_t kind = none;
    uint32_t number = 0;  // numerical
    gstr textValue;       // text

    // "NUMERICAL VALUE, n" (unsigned 32-bit) or "STRING VALUE, text". 0 on failure, else the
    // value item's result (1 it ends the text, 2 a comma follows). The kind is set once its
    // word is read.
    int parse(const char* source, const char*& next);
};
