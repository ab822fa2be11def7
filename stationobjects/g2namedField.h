#pragma once
// A message element of an error list that keeps what it reads as a named error code of the run.
// The name is one of the driver's error codes; it has one kind (number or text) in every
// template of the driver.
#include <cstdint>

#include "definition/gfieldForm.h"
#include "stationobjects/gmessageElement.h"

class g2namedField : public gmessageElement {
public:
    g2errorCode* entry = nullptr; // an entry of the driver's error codes; not owned

    // What the element reads into its code.
    virtual fieldForm form() const = 0;

    // NAME once; other keywords to the element base.
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return entry ? 1 : 0; }
    g2errorCode* errorCodeEntry() const override { return entry; }
};
