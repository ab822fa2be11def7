#pragma once
// STRING_IND: a string register's text in a value-text box. The text shown is the latest one
// the register held while it was neither masked nor in error: a register without text (a
// source that delivered none) keeps showing the text before.
//
// Record (tag 11): the value-text part, then the register's name; nothing for a LOCAL register.
#include "screens/gindValueText.h"

class gregisterStringSupplement;

class gindStringValue : public gindValueText {
public:
    static constexpr uint8_t recordTag = 11;

    using gindValueText::gindValueText;

    gregisterStringSupplement* supplement = nullptr;

    gregister* getCapabilities(int32_t& bits) override;
    void transmitState(gbyteStream& stream) override;
    // A register that is not of the string class is fsocketError::badData.
    void receiveState(gbyteStream& stream) override;

    void bindRegister(gregister& reg) override;
    gregisterSupplement* getBinding() override;
    void formatText(gstr& first, gstr& second, gstr& third) override;

private:
    gstr shown; // drawing thread only
};
