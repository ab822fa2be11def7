#pragma once
// DATA message element: a block of raw reply bytes handed on under a name of the template. Its
// extent is a length read earlier from the reply (LENGTH, scaled and measured from an earlier
// element), or, without LENGTH, what its pattern matches jointly with its neighbours.
//
// Lengths come from replies: they are computed in 64 bits, and one beyond any reply saturates
// instead of wrapping, so it can only fail to fit.
#include <cstdint>

#include "base/gbytePattern.h"
#include "stationobjects/gmessageElement.h"

class gdataElement : public gmessageElement {
public:
    g2dataEntry* dataEntry = nullptr;    // NAME: an entry of the template's data table
    g2namedValue* lengthEntry = nullptr; // LENGTH: an integer value of the list
    int32_t itemSize = 1;                // bytes per counted item, 1 to 4
    int32_t elementsBack = 0;            // measured from the start of that earlier element
    int32_t lengthAdjustment = 0;
    int32_t factor = 0;                  // 0 until FACTOR
    g2namedValue* factorEntry = nullptr; // FACTOR_VALUE
    int32_t factorAdjustment = 0;
    gbytePatternList pattern{1}; // not given until PATTERN; may match no byte

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    g2dataEntry* namedDataEntry() const override { return dataEntry; }
    gbytePatternList* jointPattern() override { return lengthEntry ? nullptr : &pattern; }
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;

private:
    int setName(const gstr& value);
    int setLength(const gstr& value);
    int setFactorValue(const gstr& value);
};
