#pragma once
// REGEXP message element: bytes of the reply that match a pattern. Without REPEAT_VALUE the
// matcher matches it jointly with its neighbouring pattern elements; with it, the pattern must
// match a counted number of times in a row, the count read earlier from the reply.
#include <cstdint>

#include "base/gbytePattern.h"
#include "stationobjects/gmessageElement.h"

class gregexpElement : public gmessageElement {
public:
    gbytePatternList pattern;            // not given until PATTERN
    g2namedValue* repeatEntry = nullptr; // REPEAT_VALUE: an integer value of the list
    int32_t repeatAdjustment = 0;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return pattern.isGiven() ? 1 : 0; }
    gbytePatternList* jointPattern() override { return repeatEntry ? nullptr : &pattern; }
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
};
