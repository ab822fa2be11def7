#pragma once
// STRING parameter of a serial-bus COMMAND: the bytes that its PATTERN matches at the read
// position, into a string variable when one is named.
#include <cstdint>

#include "base/gbytePattern.h"
#include "base/gstr.h"
#include "drivers/grequestParameter.h"

class gpatternParameter : public grequestParameter {
public:
    // VARIABLE (a string variable, TEXT$) and PATTERN (one pattern item), once each.
    int setAttribute(int32_t token, const gstr& value) override;
    // PATTERN; VARIABLE is optional.
    int isComplete() override;
    int read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number) override;

    gstr variable; // null until VARIABLE
    gbytePatternList pattern;
};
