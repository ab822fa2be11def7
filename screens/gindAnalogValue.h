#pragma once
// ANALOG_IND: one value of an analog register in a value-text box: the newest value, or the
// smallest or largest of its elements (REGISTER name, MINIMUM), scaled by FACTOR and OFFSET,
// with PRECISION decimals (the register's own decimals when it keeps settings, followed by its
// units), an optional plus sign, ">" or "<" when the value is over or under range, and with
// EXPONENT as a mantissa and a raised power of ten. A masked register or one in error shows
// OFFSET when its box has no text for that state.
//
// Record (tag 10): the value-text part, the register's name, factor, offset, decimals, the
// plus-sign byte, and to peers of version 600 and later the mode and the exponent; nothing for
// a LOCAL register.
#include <memory>

#include "base/gyesNo.h"
#include "screens/gfontDefinition.h"
#include "screens/gindValueText.h"
#include "screens/gvalueChoice.h"

class gregisterAnalogSupplement;

class gindAnalogValue : public gindValueText {
public:
    static constexpr uint8_t recordTag = 10;
    static constexpr int32_t modeVersion = 600;
    using valueMode = valueChoice::mode;
    using enum valueChoice::mode;

    explicit gindAnalogValue(gscreen& owner);
    ~gindAnalogValue() override;

    gregisterAnalogSupplement* supplement = nullptr;
    int32_t mode = notGiven;
    double factor;                      // HUGE_VAL until FACTOR; 1 by default
    double offset;                      // HUGE_VAL until OFFSET; 0 by default
    int32_t decimals = -1;              // PRECISION; 0 by default
    gyesNo plusSign = gyesNo::notGiven; // PLUS_SIGN; NO by default
    std::unique_ptr<gfontDefinition> exponent;

    // REGISTER (with the mode), FACTOR, OFFSET, PRECISION, PLUS_SIGN, EXPONENT, then the
    // value-text keywords.
    int setAttribute(int32_t token, const gstr& value) override;
    // The value-text layout, the defaults; an exponent's raise widens the area upwards.
    void setDefaults() override;
    // The register, with the calibrate and limits bits where its block allows them.
    gregister* getCapabilities(int32_t& bits) override;
    void transmitState(gbyteStream& stream) override;
    // A register that is not analog, or a mode outside 1 to 3, is fsocketError::badData.
    void receiveState(gbyteStream& stream) override;

    void bindRegister(gregister& reg) override;
    gregisterSupplement* getBinding() override;
    void formatText(gstr& first, gstr& second, gstr& third) override;
    void adjustTextStyle(gfontStyle& style, int32_t& raise) override;

private:
    int parseAnalogRegister(const gstr& value);
};
