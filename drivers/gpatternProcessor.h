#pragma once
// SOURCE PATTERN of a bistate data object: on while a string data object's text matches the
// PATTERN as a whole (off with INVERT YES). A text that cannot be read counts as empty.
#include <cstdint>

#include "base/gbytePattern.h"
#include "base/gyesNo.h"
#include "drivers/gbindingProcessor.h"

class gpatternProcessor : public gbindingProcessor {
public:
    // Not given until PATTERN. An empty text is a value a string object may hold, so the
    // pattern may accept it.
    gbytePatternList pattern{1};
    gyesNo invert = gyesNo::notGiven; // INVERT

    void onValue(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters,
                 const g2serialObjectParameterValueTreeLeaf& leaf) override;

protected:
    // PATTERN (one pattern item, once) and INVERT.
    int setOwnAttribute(int32_t token, const gstr& value) override;
    void setOwnDefaults() override;
    int isOwnComplete() override { return pattern.isGiven(); }
    valueKind boundKind() const override { return valueKind::string; }
};
