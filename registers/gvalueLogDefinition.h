#pragma once
// When and how an analog register journals its value: the VALUE_LOG_INFO block. VALUES
// chooses the values (all, in or out of alarm, inside or outside a range); the line is PREFIX,
// the value scaled by FACTOR and OFFSET with PRECISION decimals (or as a mantissa, the EXPONENT
// text and a power of ten), then SUFFIX and the register's units (when it keeps settings), then
// SUFFIX2. "%" in the texts stands for the register's display name. MIN_CHANGE is read by the
// register, which journals a value only once it moved far enough from the last one journaled.
#include <cstdint>
#include <memory>

#include "base/gstr.h"
#include "base/gyesNo.h"
#include "definition/gparseObject.h"

class gregisterAnalogSupplement;

// The EXPONENT block: the text between the mantissa and the power, the power's least number
// of digits (WIDTH) and whether a plus sign is written (PLUS_SIGN, YES by default).
class gexponentFormat : public gparseObject {
public:
    gstr text;
    int32_t width = 0;                  // 0 until WIDTH; 1 by default
    gyesNo plusSign = gyesNo::notGiven; // PLUS_SIGN; YES by default

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
};

class gvalueLogDefinition : public gparseObject {
public:
    enum selection : int32_t {
        notGiven = logValues::notGiven,
        none = logValues::none,
        all = logValues::all,
        onState = logValues::onState,
        offState = logValues::offState,
        inside = 5,
        outside = 6,
        strictlyOutside = 7,
        strictlyInside = 8,
    };

    int32_t values = notGiven;
    double minimum;               // -DBL_MAX until MINIMUM
    double maximum;               // DBL_MAX until MAXIMUM
    double minChange = 0;         // positive: a step; negative: -ratio (MIN_CHANGE_DB)
    gstr prefix, suffix, suffix2; // null until given
    int32_t precision = -1;
    gyesNo plusSign = gyesNo::notGiven;
    std::unique_ptr<gexponentFormat> exponent;
    double factor; // HUGE_VAL until FACTOR
    double offset; // HUGE_VAL until OFFSET

    gvalueLogDefinition();
    ~gvalueLogDefinition() override;

    int setAttribute(int32_t token, const gstr& value) override;
    // No VALUES is NONE; a mode that journals gets empty texts, no decimals and no plus sign,
    // FACTOR 1 and OFFSET 0.
    void setDefaults() override;
    // A range goes with INSIDE and OUTSIDE modes only; NONE takes nothing else.
    int isComplete() override;

    // The journal line of a value (status: below 0 under range, above 0 over range; alarm: the
    // register's limit state is not 0), or null when the mode does not journal it.
    void formatValue(gregisterAnalogSupplement& supplement, double value, int32_t status, bool alarm, gstr& out) const;
};

// MIN_CHANGE (a step above 0) or MIN_CHANGE_DB (decibels, kept as -ratio), once: a setter's
// answer.
int parseMinChangeOnce(int32_t token, const gstr& value, double& minChange);

// The power of ten e with |value| / 10^e in [1, 10) (0 for 0), and the mantissa value / 10^e.
int32_t splitPowerOfTen(double value, double& mantissa);
