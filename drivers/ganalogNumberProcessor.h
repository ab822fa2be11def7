#pragma once
// SOURCE ANALOG NUMBER of an analog data object: one number per element (ELEMENTS of the
// object), each read by the response field and followed by its SEPARATOR, then scaled by
// VALUE_FACTOR and VALUE_OFFSET. An element's status is the field's greater/less mark, the
// other way round under a negative factor. A reply with fewer numbers than elements has no
// value.
#include "stationobjects/g2responseField.h"
#include "drivers/gvalueSource.h"

class ganalogNumberProcessor : public gvalueSource {
public:
    g2responseField field;
    double factor; // HUGE_VAL until VALUE_FACTOR, 1 by default
    double offset; // HUGE_VAL until VALUE_OFFSET, 0 by default

    ganalogNumberProcessor();

    int acceptsKind(valueKind kind) const override { return kind == valueKind::analog; }

protected:
    // VALUE_FACTOR and VALUE_OFFSET (finite numbers, once each), then the response field with
    // GREATER_LESS and SEPARATOR.
    int setOwnAttribute(int32_t token, const gstr& value) override;
    void setOwnDefaults() override;
    int isOwnComplete() override { return field.isComplete(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
