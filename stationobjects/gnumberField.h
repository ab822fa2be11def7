#pragma once
// Writes a floating-point value into one field of a message sent to a device: a rounded binary
// integer, packed BCD, digit text in base 16, 2 or 8, or decimal text with sign symbols,
// digit-group separators, a decimal point, fixed decimals and an optional exponent. It extends
// the data-field format with DECIMALS, EXPONENT and SYMBOLS and passes it the allowance, so
// that the SIGNED type words and FULL RIGHT are accepted here.
//
// A fixed-width DECIMAL field is complete only when its width holds the sign, the decimal point,
// the decimals and their separators (and, with an exponent, the exponent and the mantissa
// digits): encode then never writes beyond the width, and only leading integer digits can be
// lost. A negative DECIMALS on a DECIMAL field is refused.
#include <cstdint>

#include "base/gstr.h"
#include "definition/gfillCharacter.h"
#include "stationobjects/gdataFieldFormat.h"

class gnumberField {
public:
    gdataFieldFormat format;
    gfillCharacter plusSign;       // SYMBOLS item 1
    gfillCharacter minusSign;      // SYMBOLS item 2
    gfillCharacter groupSeparator; // SYMBOLS item 3
    int32_t decimals = -1;         // DECIMAL: fraction digits; other types: power of ten applied
    gfillCharacter decimalPoint;
    int32_t exponentDigits = -1; // 0: no exponent
    int32_t mantissaDigits = 0;  // integer digits of the mantissa
    gstr exponentPlus;           // written before an exponent of 0 or more
    gstr exponentMinus;          // written before the magnitude of a negative exponent
    double scale = 1;            // DECIMAL: the rounding step; other types: the multiplier
    double mantissaLimit = 1;
    // DECIMALS -1 divides by ten, so the -1 above cannot also mean "not given".
    bool decimalsGiven = false;

    // DECIMALS, EXPONENT and SYMBOLS here; every other keyword goes to the format.
    int setAttribute(int32_t token, const gstr& value);
    void setDefaults();
    int isComplete() const;
    gstr encode(double value) const;

private:
    int setDecimals(const gstr& value);
    int setExponent(const gstr& value);
    int setSymbols(const gstr& value);
    // Characters that a fixed-width DECIMAL field needs besides its integer digits.
    int32_t requiredWidth() const;
    gstr encodeDecimal(double x) const;
};
