#pragma once
// SOURCE DIGITAL NUMBER of a digital data object: the unsigned number that the encoding reads
// (TYPE, WIDTH, LEADING; no signed types), replaced through VALUE_MAP when it is mapped.
#include "drivers/gvalueSource.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gvalueMap.h"

class gdigitalNumberProcessor : public gvalueSource {
public:
    gnumberEncoding encoding;
    gvalueMap valueMap;

    int acceptsKind(valueKind kind) const override { return kind == valueKind::digital; }

protected:
    int setOwnAttribute(int32_t token, const gstr& value) override;
    // WIDTH 0 when not given.
    void setOwnDefaults() override;
    int isOwnComplete() override { return encoding.isComplete(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
