#pragma once
// SOURCE FILTER of a string register: the bytes of a field of a device's reply (KEY, OFFSET,
// LENGTH, RESPONSE) become the register's text when an ALLOW or ALLOW2 pattern matches them
// whole; a text that matches none is ignored, as if the reply had not come. A reply without
// the field puts the register in error; a response that stops being polled masks it
// automatically.
#include "registers/gallowPatterns.h"
#include "registers/gvalueField.h"
#include "stationobjects/gmessageField.h"

class gregisterStringSupplement;

class gregisterFilterSource : public gvalueField<gregisterStringSupplement>, public gmessageField {
public:
    using gvalueField::gvalueField;

    // ALLOW and ALLOW2 (any number), then the field's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // OFFSET 0 when not given.
    void setDefaults() override;
    // Some pattern and a RESPONSE.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    void fieldFound(const char* bytes, int32_t length) override;
    void fieldMissing() override;
    void setResponseActivity(int32_t flag) override;

    gallowPatterns allowed;
};
