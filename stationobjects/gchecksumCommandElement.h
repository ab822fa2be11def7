#pragma once
// CHECKSUM command element: a check value over the bytes of a range of the command's fields
// (from field SKIP_FIRST to the field SKIP_LAST places before the end, counted from the first
// field whatever this one's place), written in a data-field format. The value pass leaves a
// placeholder as wide as the field, so that lengths measured over it count right; the measure
// pass writes the value, or zeros when it cannot be computed.
#include <cstdint>

#include "stationobjects/gchecksumDefinition.h"
#include "stationobjects/gcommandElement.h"
#include "stationobjects/gdataFieldFormat.h"

class gchecksumCommandElement : public gcommandElement {
public:
    gchecksumDefinition checksum;
    gdataFieldFormat format;
    int32_t skipFirst = -1; // -1 until SKIP_FIRST
    int32_t skipLast = -1;  // -1 until SKIP_LAST

    // SKIP_FIRST and SKIP_LAST; then END; then the checksum's keywords; then the format's
    // (no SIGNED types, no FULL RIGHT).
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    bool measuresLast() const override { return true; }
    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
};
