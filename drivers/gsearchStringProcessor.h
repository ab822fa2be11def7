#pragma once
// SOURCE SEARCH STRING of a bistate data object: on when the SEARCH_STRING pattern occurs
// anywhere in the field, or in its first LENGTH bytes when LENGTH is given (a shorter field has
// no value); INVERT YES turns it the other way.
#include "base/gbytePattern.h"
#include "base/gyesNo.h"
#include "drivers/gvalueSource.h"

class gsearchStringProcessor : public gvalueSource {
public:
    gbytePatternList pattern{0};      // not given until SEARCH_STRING
    gyesNo invert = gyesNo::notGiven; // INVERT
    int32_t length = 0;               // 0 until LENGTH: the whole field

    int acceptsKind(valueKind kind) const override { return kind == valueKind::bistate; }

protected:
    int setOwnAttribute(int32_t token, const gstr& value) override;
    void setOwnDefaults() override;
    int isOwnComplete() override { return pattern.isGiven(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t available) override;
};
