#pragma once
// SOURCE VALUE LIST of a bistate data object: on while a digital data object's value is one of
// VALUES (off with INVERT YES). A value that cannot be read counts as 0.
#include <cstdint>
#include <vector>

#include "base/gyesNo.h"
#include "drivers/gbindingProcessor.h"

class gvalueListProcessor : public gbindingProcessor {
public:
    std::vector<uint32_t> values;     // empty until VALUES
    gyesNo invert = gyesNo::notGiven; // INVERT

    void onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                 const g2serialObjectParameterValueTreeLeaf& leaf) override;

protected:
    // VALUES (unsigned numbers, comma separated, one line) and INVERT.
    int setOwnAttribute(int32_t token, const gstr& value) override;
    void setOwnDefaults() override;
    int isOwnComplete() override { return !values.empty(); }
    valueKind boundKind() const override { return valueKind::digital; }
};
