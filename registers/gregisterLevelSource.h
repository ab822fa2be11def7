#pragma once
// SOURCE LEVEL of an analog register: a number read from a field of a device's reply (TYPE,
// KEY, OFFSET, LENGTH, RESPONSE), scaled to v × FACTOR + VALUE_OFFSET and applied to every
// element. A DECIMAL field is read as a real number ("12.5", an exponent allowed); the binary
// and text integer kinds give their integer, signed for the SIGNED kinds. A reply from which the
// field cannot be read puts the register in error; a response that stops being polled masks it
// automatically, and once unmasked it stays in error until the next reply.
#include <cmath>

#include "registers/gvalueField.h"
#include "stationobjects/gnumericField.h"

class gregisterAnalogSupplement;

class gregisterLevelSource : public gvalueField<gregisterAnalogSupplement>, public gnumericField {
public:
    using gvalueField::gvalueField;

    // FACTOR and VALUE_OFFSET (finite numbers, once each), then the field's keywords.
    int setAttribute(int32_t token, const gstr& value) override;
    // FACTOR 1 and VALUE_OFFSET 0 when not given.
    void setDefaults() override;
    int isComplete() override;
    int needsRefresh() override { return 1; }

    void decode(const char* bytes, int32_t count) override;
    void value(int32_t v) override;
    void valueFailure() override;
    void setResponseActivity(int32_t flag) override;

    // The number a field's bytes make, before scaling: false when they make none.
    static bool decodeNumber(int32_t type, const char* bytes, int32_t count, double& out);

    double factor = HUGE_VAL;      // FACTOR; HUGE_VAL while not given
    double valueOffset = HUGE_VAL; // VALUE_OFFSET; HUGE_VAL while not given

private:
    void apply(double v);
};
