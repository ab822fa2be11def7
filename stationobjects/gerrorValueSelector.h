#pragma once
// One of the three error selections of a driver's error handling (IGNORE_ERRORS, REINIT_ERRORS,
// RETRY_ERRORS): no error, every error that no other selection lists, or a list of error
// values: numbers when the driver's error code is a number, a text pattern when it is a text.
#include <cstdint>

#include "base/garray.h"
#include "base/gbytePattern.h"

class g2transactionValue;

class gerrorValueSelector {
public:
    // Kinds.
    static constexpr int32_t notGiven = 0;
    static constexpr int32_t none = 1;       // NONE
    static constexpr int32_t byDefault = 2;  // DEFAULT
    static constexpr int32_t listed = 3;     // VALUES

    // Modes: what the error code of the selection's owner is.
    static constexpr int32_t noValues = 0;
    static constexpr int32_t numbers = 1;
    static constexpr int32_t texts = 2;

    int32_t kind = notGiven;
    gvector<uint32_t> values;   // numbers mode
    gbytePatternList patterns;  // texts mode

    // NONE, DEFAULT, or VALUES followed by the listed values: 0 refused (the selector is left
    // not given), 1 the value ended, 2 a comma followed NONE or DEFAULT (the kind is set).
    int parse(const char* text, const char*& next, int32_t mode);
    // 1 when a VALUES selection lists the received value: a number among the numbers, a text
    // when the pattern matches from its first byte. NONE and DEFAULT list nothing.
    int matches(const g2transactionValue& received) const;
    // Back to not given.
    void clear();
};
