#pragma once
// SOURCE BISTATE of a bistate data object: off when the field begins with OFF_STRING, else on
// when it begins with ON_STRING (OFF_STRING is tried first); neither: no value.
#include "drivers/gvalueSource.h"
#include "stationobjects/gonOffPatterns.h"

class gbistateProcessor : public gvalueSource {
public:
    gonOffPatterns patterns;

    int acceptsKind(valueKind kind) const override { return kind == valueKind::bistate; }

protected:
    int setOwnAttribute(int32_t token, const gstr& value) override { return patterns.setAttribute(token, value); }
    int isOwnComplete() override { return patterns.isComplete(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
