#pragma once
// DIGITAL NUMBER command element: a digital parameter written in a data-field format.
#include "stationobjects/gdataFieldFormat.h"
#include "stationobjects/gparameterRef.h"

class gdigitalNumberCommandElement : public gparameterRef {
public:
    gdataFieldFormat format;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override { format.setDefaultWidth(); }
    int isComplete() override;
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
    valueKind valueType() const override { return valueKind::digital; }
};
