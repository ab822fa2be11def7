#pragma once
// LENGTH command element: the byte count of the fields that follow it (in characters of
// CHAR_SIZE bytes, plus OFFSET), written in a data-field format. The value pass leaves a
// placeholder as wide as the field; the measure pass, when every other field has its bytes,
// writes the count.
#include <cstdint>

#include "stationobjects/gcommandElement.h"
#include "stationobjects/gdataFieldFormat.h"

class glengthCommandElement : public gcommandElement {
public:
    gdataFieldFormat format;
    uint8_t charSize = 0;       // 0 until CHAR_SIZE (1 to 4)
    int32_t skipFirst = -1;     // fields after this one left out of the count
    int32_t skipLast = -1;      // fields at the end left out of the count
    int32_t offset = INT32_MAX; // not given until OFFSET

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    // Beyond this many bytes the count cannot be right whatever CHAR_SIZE is.
    static constexpr int64_t maximumCountedBytes = INT64_C(0xFFFFFFFF) * 4;

    // The count written for `total` bytes: characters of charSize bytes, rounded up, plus the
    // offset, at least 0. False when it does not fit 32 bits unsigned: the command cannot be
    // composed, rather than carry a count that wrapped.
    static bool measure(int64_t total, int32_t charSize, int32_t offset, uint32_t& length);

    bool encode(const gcommandEncodeContext& context, int32_t mode, gframeList& parts) override;
};
