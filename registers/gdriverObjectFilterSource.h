#pragma once
// SOURCE G2D FILTER of a string register: the text of a string data object of a structured
// driver, on one device (DEVICE, DRIVER, then OBJECT and PARAMETER), taken when an ALLOW
// pattern ("{" a repeat count) matches it whole, the last pattern tried first; a text that
// matches none is ignored. While the object's value is not valid, void or masked the
// register's text is the null text. The object's automatic mask becomes the register's, and a
// lost value puts the register in error.
//
// The binding, the mask and the lost value behave as in SOURCE STRING; only the patterns differ.
#include "registers/gallowPatterns.h"
#include "registers/gregisterStringSource.h"

class gdriverObjectFilterSource : public gregisterStringSource {
public:
    using gregisterStringSource::gregisterStringSource;

    // ALLOW (any number), then the binding's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // Some pattern and the binding complete, on a string object.
    int isComplete() override;
    void valueChanged() override;

    gallowPatterns allowed;
};
