#pragma once
// SOURCE DIGITAL STRINGS of a digital data object: the number of the VALUE_STRING pattern that
// the field begins with, the lowest number first; a field that begins with none has no value.
#include "drivers/gvalueSource.h"
#include "stationobjects/gvalueStringPatterns.h"

class gdigitalStringsProcessor : public gvalueSource {
public:
    gvalueStringPatterns patterns;

    int acceptsKind(valueKind kind) const override { return kind == valueKind::digital; }

protected:
    int setOwnAttribute(int32_t token, const gstr& value) override { return patterns.setAttribute(token, value); }
    int isOwnComplete() override { return patterns.isComplete(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
