#pragma once
// SOURCE THRESHOLDS of a digital register: a number read from a field of a device's reply
// (TYPE, KEY, OFFSET, LENGTH, RESPONSE) is classified by the THRESHOLD steps: the value of the
// largest threshold it reaches, BOTTOM below them all. A DECIMAL field is a real number
// (" 12.5"); the other types read as the reply fields read them (BCD refuses nibbles above 9),
// signed for the SIGNED kinds. A field that cannot be read puts the register in error; a
// response that stops being polled masks the register automatically.
#include "registers/gvalueField.h"
#include "stationobjects/gnumericField.h"
#include "stationobjects/gthresholdList.h"

class gregisterDigitalSupplement;

class gthresholdsSource : public gvalueField<gregisterDigitalSupplement>, public gnumericField {
public:
    using gvalueField::gvalueField;

    // BOTTOM and THRESHOLD, then the field's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // BOTTOM, some THRESHOLD and a complete field.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    void decode(const char* bytes, int32_t count) override;
    void value(int32_t v) override;
    void valueFailure() override;
    void setResponseActivity(int32_t flag) override;

    gthresholdList steps;
};
