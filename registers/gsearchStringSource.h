#pragma once
// SOURCE SEARCH STRING of a bistate register: the register is on while a field of a device's
// reply contains the SEARCH_STRING pattern anywhere (off with INVERT YES), and in error when a
// reply lacks the field.
#include "base/gbytePattern.h"
#include "base/gyesNo.h"
#include "registers/gvalueField.h"
#include "stationobjects/gmessageField.h"

class gregisterBistateSupplement;

class gsearchStringSource : public gvalueField<gregisterBistateSupplement>, public gmessageField {
public:
    using gvalueField::gvalueField;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int needsRefresh() override { return 1; }

    void fieldFound(const char* bytes, int32_t count) override;
    void fieldMissing() override;
    void setResponseActivity(int32_t flag) override;

    gbytePatternList pattern;
    gyesNo invert = gyesNo::notGiven; // INVERT

private:
    gpatternMatch match;
};
