#pragma once
// An error code that a template declares (ERROR_CODE name, NUMERICAL VALUE n or STRING VALUE
// text): the value that an error reply carries when the device reports that error.
#include <cstdint>

#include "base/gobject.h"
#include "base/gstr.h"
#include "definition/gfieldForm.h"

class gerrorCodeValue : public gobject {
public:
    fieldForm form = fieldForm::none;
    uint32_t number = 0; // a number
    gstr textValue;      // a text

    // "NUMERICAL VALUE, n" (unsigned 32-bit) or "STRING VALUE, text". 0 on failure, else the
    // value item's result (1 it ends the text, 2 a comma follows). The form is set once its
    // word is read.
    int parse(const char* source, const char*& next);
};
