#pragma once
// SOURCE BIT MASK of a bistate data object: on when an unsigned number read from the field,
// rotated left by the sum of its ROTATE_PARAM values (modulo 32), XORed with the MASK pattern
// and ANDed with the mask, is not 0; INVERT YES turns it the other way.
#include "base/garray.h"
#include "base/gyesNo.h"
#include "definition/gmaskRotation.h"
#include "stationobjects/grotateParam.h"
#include "drivers/gvalueSource.h"
#include "stationobjects/gnumberEncoding.h"

class gbitMaskProcessor : public gvalueSource {
public:
    gnumberEncoding encoding;
    gmaskRotation mask;               // MASK only: the processor takes no ROTATE_LEFT
    gyesNo invert = gyesNo::notGiven; // INVERT
    gptrArray<grotateParam> rotateParameters;

    int acceptsKind(valueKind kind) const override { return kind == valueKind::bistate; }

protected:
    // MASK (a mask that is not 0, then an optional pattern), INVERT, ROTATE_PARAM; then the
    // encoding without signed types.
    int setOwnAttribute(int32_t token, const gstr& value) override;
    void setOwnDefaults() override;
    int isOwnComplete() override { return mask.isComplete() && encoding.isComplete(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
