#pragma once
// CHECKSUM message element: the reply carries a check value over the bytes of some of its
// elements, from the start of element SKIP_FIRST up to the start of the element SKIP_LAST
// places before this one. The value is read with a number encoding and must equal the one
// computed over those bytes.
#include <cstdint>

#include "stationobjects/gchecksumDefinition.h"
#include "stationobjects/gmessageElement.h"
#include "stationobjects/gnumberEncoding.h"

class gchecksumElement : public gmessageElement {
public:
    gchecksumDefinition checksum;
    gnumberEncoding encoding;
    int32_t skipFirst = -1; // -1 until SKIP_FIRST
    int32_t skipLast = -1;  // -1 until SKIP_LAST

    // SKIP_FIRST and SKIP_LAST; then CONDITION; then the checksum's keywords; then the
    // encoding's (no SIGNED types).
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
};
