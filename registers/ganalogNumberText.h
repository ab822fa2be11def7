#pragma once
// ANALOG NUMBER item of a DATA list: calibrated values of an analog register as fixed-field
// decimal numbers, factor × value + offset. REGISTER names the register and which value: VALUE
// (the last element, also without a word), MINIMUM or MAXIMUM (the first of equal ones) or ALL
// (every element in order, nothing between). FORMAT gives SIGNED or UNSIGNED, the decimals and
// an optional width that counts the separator but not the sign; a value too large for the
// width is written as nines, and UNSIGNED writes a negative value as 0. A masked register
// writes MASKED_STRING alone, one in error or without elements ERROR_STRING alone.
#include <cmath>
#include <cstdint>

#include "registers/gregisterTextFormat.h"

class gregisterAnalogSupplement;

class ganalogNumberText : public gregisterTextFormat {
public:
    enum choice : int32_t { notGiven = 0, value = 1, minimum = 2, maximum = 3, all = 4 };

    // REGISTER, FORMAT, FACTOR and OFFSET, once each; then ERROR_STRING and MASKED_STRING.
    int setAttribute(int32_t token, const gstr& value) override;
    // FACTOR 1 and OFFSET 0 when not given; the texts of the base.
    void setDefaults() override;
    // REGISTER and FORMAT.
    int isComplete() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;
    // The item's text for the register as it stands.
    void appendText(gstr& answer) const;

    gregisterAnalogSupplement* registerSupplement = nullptr; // not owned; null until REGISTER
    int32_t valueChoice = notGiven;
    int32_t width = 0; // 0: as many integer digits as needed
    int32_t decimals = -1;
    int32_t isSigned = -1; // -1 until FORMAT, then 1 SIGNED or 0 UNSIGNED
    double factor = HUGE_VAL;
    double offset = HUGE_VAL;

private:
    int setRegister(const gstr& value);
    int setFormat(const gstr& value);
    void appendNumber(gstr& answer, double v) const;
};
