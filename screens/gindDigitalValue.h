#pragma once
// DIGITAL_IND: a digital register's value in a value-text box, as the name of the value
// (USE_VALUE_NAMES, the default) or as digits in BASE (10 by default) with "0"s before them up
// to WIDTH. A masked register or one in error shows 0 when its box has no text for that state.
//
// Record (tag 9): the value-text part, the register's name, BASE and WIDTH, and to peers of
// version 600 and later USE_VALUE_NAMES; nothing for a LOCAL register.
#include "base/gyesNo.h"
#include "screens/gindValueText.h"

class gregisterDigitalSupplement;

class gindDigitalValue : public gindValueText {
public:
    static constexpr uint8_t recordTag = 9;
    static constexpr int32_t namesVersion = 600;

    using gindValueText::gindValueText;

    gregisterDigitalSupplement* supplement = nullptr;
    int32_t base = 0;                        // BASE: 2, 8, 10 or 16; 0 until given
    int32_t width = 0;                       // WIDTH; 0 until given (no filling)
    gyesNo useValueNames = gyesNo::notGiven; // USE_VALUE_NAMES; YES by default

    // BASE, USE_VALUE_NAMES, WIDTH, then the value-text keywords.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    gregister* getCapabilities(int32_t& bits) override;
    void transmitState(gbyteStream& stream) override;
    // A register that is not digital, or a base that is not 2, 8, 10 or 16, is
    // fsocketError::badData.
    void receiveState(gbyteStream& stream) override;

    void bindRegister(gregister& reg) override;
    gregisterSupplement* getBinding() override;
    void formatText(gstr& first, gstr& second, gstr& third) override;
};
