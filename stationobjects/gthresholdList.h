#pragma once
// BOTTOM and THRESHOLD lines: a number is classified by the largest threshold that it reaches,
// and by BOTTOM below every threshold. Thresholds are kept in ascending order, each once.
#include <cstdint>

#include "base/gsortedList.h"
#include "base/gstr.h"

struct gthresholdEntry : gsortedListNode<gthresholdEntry, double> {
    uint32_t value = 0; // from this threshold on
};

class gthresholdList {
public:
    uint32_t bottom = 0;
    int32_t bottomGiven = 0;
    gsortedList<gthresholdEntry> thresholds;

    // BOTTOM (one unsigned number, once) and THRESHOLD (a number, then an unsigned value; 3 for
    // a threshold already listed); 2 for other keywords.
    int setAttribute(int32_t token, const gstr& value);
    // BOTTOM and at least one THRESHOLD.
    int isComplete() const { return bottomGiven && !thresholds.isEmpty(); }
    uint32_t classify(double number) const;
};
