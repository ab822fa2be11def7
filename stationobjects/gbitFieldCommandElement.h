#pragma once
// BIT FIELD command element: up to eight bistate parameters packed into one value, one bit
// each, over a start value (MASK), and written in a data-field format.
#include <cstdint>

#include "stationobjects/gcommandElement.h"
#include "stationobjects/gdataFieldFormat.h"

class gparameterDeclaration;

class gbitFieldCommandElement : public gcommandElement {
public:
    gdataFieldFormat format;
    gparameterDeclaration* bits[8] = {}; // bit i's bistate parameter; not owned
    uint8_t mask = 0;
    uint8_t maskGiven = 0;

    // MASK n (0..255, once); DRIVER_PARAM, TEMPLATE_PARAM or PARAMETER "bit, name" (bit 0..7,
    // each bit once, the parameter bistate); then END, then the format's keywords.
    int setAttribute(int32_t token, const gstr& value) override;
    // A format without TYPE writes one raw byte.
    void setDefaults() override;
    // The format is complete and at least one bit is bound.
    int isComplete() override;
    // Each bound bit whose parameter is on flips that bit of the mask.
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
    uint32_t packedValue(const gcommandEncodeContext& context) const;
};
