#pragma once
// A message element that keeps what it reads as a named value of the run; the name is defined
// in its list's table of named values, where conditions and lengths refer to it.
#include <cstdint>

#include "definition/gfieldForm.h"
#include "stationobjects/gmessageElement.h"

class gnamedValueElement : public gmessageElement {
public:
    g2namedValue* entry = nullptr; // not owned; null until NAME

    // What the element reads into its value.
    virtual fieldForm form() const = 0;

    // NAME once; other keywords to the element base.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return entry ? 1 : 0; }
    g2namedValue* namedValueEntry() const override { return entry; }
};
