#pragma once
// SOURCE BIT MASK of a bistate register: an integer read from a field of a device's reply
// (TYPE, KEY, OFFSET, LENGTH, RESPONSE), tested against MASK: the register is on when
// (value XOR pattern) AND mask is not zero, the other way round with INVERT YES. A reply from
// which the field cannot be read puts the register in error; a response that stops being
// polled masks it automatically.
#include "definition/gbitField.h"
#include "registers/gvalueField.h"
#include "stationobjects/gnumericField.h"

class gregisterBistateSupplement;

class gbitMaskStateSource : public gvalueField<gregisterBistateSupplement>, public gnumericField {
public:
    using gvalueField::gvalueField;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int needsRefresh() override { return 1; }

    void value(int32_t v) override;
    void valueFailure() override;
    void setResponseActivity(int32_t flag) override;

    gbitField bits;
};
