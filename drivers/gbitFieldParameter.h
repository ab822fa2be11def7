#pragma once
// BIT FIELD parameter of a serial-bus COMMAND: one byte of the message, whose bits 0 to 5 set
// the truth variables named for them; bits 6 and 7 are not read.
#include <array>
#include <cstdint>

#include "base/gstr.h"
#include "drivers/grequestParameter.h"

class gbitFieldParameter : public grequestParameter {
public:
    static constexpr int32_t bitCount = 6;

    // VARIABLE bit, name: a truth variable (FLAG%) for bit 0 to 5, each bit once.
    int setAttribute(int32_t token, const gstr& value) override;
    // Some bit is named.
    int isComplete() override;
    int read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number) override;

    std::array<gstr, bitCount> variables; // null where a bit is not named
};
