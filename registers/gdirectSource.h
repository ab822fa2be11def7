#pragma once
// SOURCE DIRECT of a digital register: an integer read from a field of a device's reply (TYPE,
// KEY, OFFSET, LENGTH, RESPONSE), replaced through VALUE_MAP when a pair names it, applied as
// the register's value. A reply from which the field cannot be read puts the register in error;
// a response that stops being polled masks the register automatically.
#include "registers/gvalueField.h"
#include "stationobjects/gnumericField.h"
#include "stationobjects/gvalueMap.h"

class gregisterDigitalSupplement;

class gdirectSource : public gvalueField<gregisterDigitalSupplement>, public gnumericField {
public:
    using gvalueField::gvalueField;

    // VALUE_MAP (any number of pairs), then the field's keywords, then END.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // The field is complete; the map may be empty.
    int isComplete() override;
    int needsRefresh() override { return 1; }

    void value(int32_t v) override;
    void valueFailure() override;
    void setResponseActivity(int32_t flag) override;

    gvalueMap valueMap;
};
