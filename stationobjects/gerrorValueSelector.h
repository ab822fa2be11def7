#pragma once
// One of the three error selections of a driver's error handling (IGNORE_ERRORS, REINIT_ERRORS,
// RETRY_ERRORS): no error, every error that no other selection lists, or a list of error
// values: numbers when the driver's error code is a number, a text pattern when it is a text.
#include <cstdint>

#include "base/garray.h"
#include "base/gbytePattern.h"
#include "definition/gfieldForm.h"

class g2transactionValue;

class gerrorValueSelector {
public:
    // Kinds.
    static constexpr int32_t notGiven = 0;
    static constexpr int32_t none = 1;      // NONE
    static constexpr int32_t byDefault = 2; // DEFAULT
    static constexpr int32_t listed = 3;    // VALUES

    int32_t kind = notGiven;
    gvector<uint32_t> values;  // for an error code that is a number
    gbytePatternList patterns; // for one that is a text

    // NONE, DEFAULT, or VALUES followed by the listed values, read as the form of the owner's
    // error code says (VALUES is refused while it has none): 0 refused (the selector is left
    // not given), 1 the value ended, 2 a comma followed NONE or DEFAULT (the kind is set).
    int parse(const char* text, const char*& next, fieldForm codeForm);
    // 1 when a VALUES selection lists the received value: a number among the numbers, a text
    // when the pattern matches from its first byte. NONE and DEFAULT list nothing.
    int matches(const g2transactionValue& received) const;
    // Back to not given.
    void clear();
};
