#pragma once
// DIGITAL STRINGS command element: the text that stands for a digital parameter's value
// (VALUE_STRING n, text), or DEFAULT_STRING for a value without one.
#include "definition/gvalueStrings.h"
#include "stationobjects/gparameterRef.h"

class gdigitalStringsCommandElement : public gparameterRef {
public:
    gvalueStrings strings;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // Bound, and at least one VALUE_STRING.
    int isComplete() override;
    // A parameter without a value counts as 0.
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
    valueKind valueType() const override { return valueKind::digital; }
};
