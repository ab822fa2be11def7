#pragma once
// DIGITAL NUMBER item of a DATA list: the value of a digital register as digits in a base
// (FORMAT 2, 8, 10 or 16), with "0"s before them up to the digit count when one is given. A
// masked register writes MASKED_STRING alone, one in error ERROR_STRING alone.
#include <cstdint>

#include "registers/gregisterTextFormat.h"

class gregisterDigitalSupplement;

class gregisterNumberText : public gregisterTextFormat {
public:
    // REGISTER (a digital register) and FORMAT (base[, digit count]), once each; then
    // ERROR_STRING and MASKED_STRING.
    int setAttribute(int32_t token, const gstr& value) override;
    // REGISTER and FORMAT.
    int isComplete() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;
    // The item's text for the register as it stands.
    void appendText(gstr& answer) const;

    gregisterDigitalSupplement* registerSupplement = nullptr; // not owned; null until REGISTER
    int32_t base = 0;                                         // 0 until FORMAT
    int32_t digits = 0;                                       // at least this many; 0 when not given

private:
    int setFormat(const gstr& value);
};

// REGISTER of the digital text items: one non-empty name, once. A register named before its
// block is entered now and takes the digital kind; a register of another kind is a bad value.
int setDigitalRegisterOnce(const gstr& value, gregisterDigitalSupplement*& supplement);
