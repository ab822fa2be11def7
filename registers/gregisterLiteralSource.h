#pragma once
// SOURCE LITERAL of a string register: the bytes of a field of a device's reply (KEY, OFFSET,
// LENGTH, RESPONSE) become the register's text as they are. A reply without the field gives the
// null text; a response that stops being polled masks the register automatically.
#include "registers/gvalueField.h"
#include "stationobjects/gmessageField.h"

class gregisterStringSupplement;

class gregisterLiteralSource : public gvalueField<gregisterStringSupplement>, public gmessageField {
public:
    using gvalueField::gvalueField;

    // The field's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // OFFSET 0 when not given.
    void setDefaults() override;
    // A RESPONSE.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    void fieldFound(const char* bytes, int32_t length) override;
    void fieldMissing() override;
    void replyMissing() override;
    void setResponseActivity(int32_t flag) override;
};
