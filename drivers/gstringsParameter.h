#pragma once
// STRINGS parameter of a serial-bus COMMAND: the first of its texts, in ascending order of
// their numbers, that stands at the read position gives its number to a numerical variable.
#include <cstdint>
#include <map>

#include "base/gstr.h"
#include "drivers/grequestParameter.h"

class gstringsParameter : public grequestParameter {
public:
    // VARIABLE (a numerical variable), once; STRING number, text (printable, not empty), each
    // number once.
    int setAttribute(int32_t token, const gstr& value) override;
    // VARIABLE and some STRING.
    int isComplete() override;
    int read(sclTask& task, const char* bytes, uint32_t length, uint32_t& position, int32_t& number) override;

    gstr variable;
    std::map<uint32_t, gstr> texts;
};
