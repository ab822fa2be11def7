#pragma once
// SOURCE STRINGS of a digital register: a field of a device's reply is matched against the
// TRIGGER patterns ("value, pattern"), tried in ascending order of their values and anchored
// at the field's first byte; the first that matches gives the register its value. A field that
// none matches, or a reply without the field, puts the register in error.
#include "registers/gvalueField.h"
#include "stationobjects/gmessageField.h"
#include "stationobjects/gvalueStringPatterns.h"

class gregisterDigitalSupplement;

class gdigitalStringsSource : public gvalueField<gregisterDigitalSupplement>, public gmessageField {
public:
    using gvalueField::gvalueField;

    // TRIGGER (each value once), then the message field's keywords.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // Some TRIGGER and the KEY that finds the field.
    int isComplete() override;

    void fieldFound(const char* bytes, int32_t count) override;
    void fieldMissing() override;
    void setResponseActivity(int32_t flag) override;

    gvalueStringPatterns patterns;
};
