#pragma once
// REGISTER STATUS item of a DATA list: ON_STRING while the register is set (or latched until
// acknowledged), OFF_STRING otherwise. A masked register writes MASKED_STRING alone, one in
// error ERROR_STRING alone.
#include "registers/gregisterTextFormat.h"

class gregister;

class gregisterStatusDataItem : public gregisterTextFormat {
public:
    // REGISTER (a register of any kind), OFF_STRING and ON_STRING (printable, not empty), once
    // each; then ERROR_STRING and MASKED_STRING.
    int setAttribute(int32_t token, const gstr& value) override;
    // REGISTER, OFF_STRING and ON_STRING.
    int isComplete() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;

    gregister* reg = nullptr; // not owned; null until REGISTER
    gstr offText;
    gstr onText;
};
