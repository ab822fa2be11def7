#pragma once
// BIT FIELD item of a DATA list: the states of up to six registers packed into one printable
// byte. Bit n is 1 while register n is set; a masked register gives its bit of the masked
// substitute, one in error its bit of the error substitute. MASK inverts the register bits;
// the substitutes reach the byte as written. Bit 6 is set whenever bit 5 is clear, so the
// byte is always between 0x20 and 0x5F.
#include <array>
#include <cstdint>

#include "definition/gdataItem.h"

class gregister;

class gbitFieldDataItem : public gdataItem {
public:
    static constexpr int32_t bitCount = 6;
    static constexpr uint8_t notGiven = 0xFF;

    // REGISTER (bit, name: each bit once), MASK (0 to 63, once) and SUBSTITUTE_BITS (error
    // bits, masked bits: 0 to 63 each, once).
    int setAttribute(int32_t token, const gstr& value) override;
    // Substitutes and mask not given are 0; the substitutes are then inverted by the mask, so
    // that the mask applied to the whole byte leaves them as written.
    void setDefaults() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;
    // The byte for the registers as they stand.
    uint8_t byteNow() const;

    std::array<gregister*, bitCount> registers{}; // not owned
    uint8_t errorBits = notGiven;
    uint8_t maskedBits = notGiven;
    uint8_t mask = notGiven;

private:
    int setRegister(const gstr& value);
    int setSubstitutes(const gstr& value);
};
