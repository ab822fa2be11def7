#pragma once
// The base of the DATA items that show one register: the texts they append instead of the
// value while the register is masked (MASKED_STRING) or in error (ERROR_STRING).
#include "base/gstr.h"
#include "definition/gdataItem.h"

class gregister;

class gregisterTextFormat : public gdataItem {
public:
    gstr errorText;  // ERROR_STRING; null until given, empty by default
    gstr maskedText; // MASKED_STRING; null until given, empty by default

    // ERROR_STRING and MASKED_STRING, once each: one printable text item, which may be empty.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;

protected:
    // What every register item appends first: the masked text for a register masked in any way,
    // else the error text for one in error. True when one of them stands for the value, which
    // the item then leaves out.
    bool appendRegisterState(const gregister& reg, gstr& answer) const;
};
