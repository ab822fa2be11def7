#pragma once
// SOURCE THRESHOLDS of a digital data object: a number read from the field (a response field
// without GREATER_LESS or SEPARATOR) classified by BOTTOM and the THRESHOLD lines.
#include "stationobjects/g2responseField.h"
#include "drivers/gvalueSource.h"
#include "stationobjects/gthresholdList.h"

class gthresholdProcessor : public gvalueSource {
public:
    g2responseField field;
    gthresholdList thresholds;

    int acceptsKind(valueKind kind) const override { return kind == valueKind::digital; }

protected:
    int setOwnAttribute(int32_t token, const gstr& value) override;
    void setOwnDefaults() override { field.setDefaults(); }
    int isOwnComplete() override { return thresholds.isComplete() && field.isComplete(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
