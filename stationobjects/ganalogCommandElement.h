#pragma once
// ANALOG command element: value × FACTOR + OFFSET of an analog parameter, written by a number
// field.
#include <cmath>

#include "stationobjects/gnumberField.h"
#include "stationobjects/gparameterRef.h"

class ganalogCommandElement : public gparameterRef {
public:
    gnumberField number;
    double factor = HUGE_VAL; // not given until FACTOR
    double offset = HUGE_VAL; // not given until OFFSET

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
    valueKind valueType() const override { return valueKind::analog; }
};
