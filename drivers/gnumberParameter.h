#pragma once
// NUMBER parameter of a serial-bus COMMAND: a number of the message in the FORMAT's base into a
// numerical variable, as factor × number + offset. With a width the number fills a field of
// that many bytes (blanks before and after it); without one it runs as far as it can and the
// next parameter reads from there.
#include <cmath>
#include <cstdint>

#include "base/gstr.h"
#include "drivers/grequestParameter.h"

class gnumberParameter : public grequestParameter {
public:
    // VARIABLE (a numerical variable), FORMAT (base 2, 8, 10 or 16; for 10 also SIGNED or
    // UNSIGNED and YES or NO for a decimal point; then an optional width above 0), FACTOR and
    // OFFSET, once each.
    int setAttribute(int32_t token, const gstr& value) override;
    // FACTOR 1 and OFFSET 0 when not given.
    void setDefaults() override;
    // VARIABLE and FORMAT.
    int isComplete() override;
    int read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number) override;

    gstr variable;
    int32_t width = 0; // 0: up to the end of the message
    int32_t base = 0;  // 0 until FORMAT
    int32_t decimalPoint = 0;
    int32_t isSigned = 0;
    double factor = HUGE_VAL;
    double offset = HUGE_VAL;

private:
    int setFormat(const gstr& value);
};
