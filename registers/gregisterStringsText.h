#pragma once
// DIGITAL STRINGS item of a DATA list: the text that VALUE_STRING gives the value of a digital
// register, DEFAULT_STRING for a value without one. A masked register writes MASKED_STRING
// alone, one in error ERROR_STRING alone.
#include <cstdint>

#include "registers/gregisterTextFormat.h"
#include "definition/gvalueStrings.h"

class gregisterDigitalSupplement;

class gregisterStringsText : public gregisterTextFormat {
public:
    // REGISTER (a digital register, once), VALUE_STRING (each value once) and DEFAULT_STRING
    // (once), their texts not empty and printable; then ERROR_STRING and MASKED_STRING.
    int setAttribute(int32_t token, const gstr& value) override;
    // A DEFAULT_STRING not given is empty.
    void setDefaults() override;
    // REGISTER and some VALUE_STRING.
    int isComplete() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;
    void appendText(gstr& answer) const;

    gregisterDigitalSupplement* registerSupplement = nullptr; // not owned; null until REGISTER
    gvalueStrings texts;
};
