#pragma once
// The system's own reader and writer of number texts, independent of the run-time
// library's locale: binary, octal, decimal and hexadecimal numbers with a chosen decimal
// separator and a chosen set of bytes that may follow a number.
#include <cstdint>

#include "base/gstr.h"

class gnumFormat {
public:
    // Statuses of parse.
    enum {
        valid = 0,
        noDigit = 1,
        separatorWithoutDigit = 2,
        exponentWithoutDigit = 3,
        badTerminator = 4,
        secondSeparator = 5,
        secondExponent = 6,
        separatorInExponent = 7,
        separatorInBase = 8,
        exponentInBase = 9,
        digitNotInBase = 10,
        overflow = 11,
    };

    // The bytes that may follow a numeric literal of the script language.
    static const char scriptTerminators[];

    // 0 reads decimal numbers or, after "$", "%" or "&", hexadecimal, binary or octal ones;
    // it cannot write. 2, 8, 10 and 16 read and write their own base.
    int32_t base;
    char separator;
    // The bytes that may follow a number (a constant of the caller). Null: any byte; an
    // empty set: only the end of the text.
    const char* terminators;

    // A separator of 0 takes the user's decimal separator. Any other base throws.
    gnumFormat(int32_t base, char separator, const char* terminators);

    // Reads a number; `end` receives where reading stopped. Returns one of the statuses.
    int parse(const char* text, const char*& end, double& value, bool allowSign) const;
    // The same grammar without a value (and so without overflow): finds where a number ends.
    int parse(const char* text, const char*& end, bool allowSign) const;

    // An unsigned value with `digits` digits: leading zeros to fill, the base's highest digit
    // repeated when the value does not fit, as many as needed for 0.
    void appendToString(gstr& text, uint32_t value, int32_t digits) const;
    // A signed value: "-" and the magnitude when negative; "+" first when signMode is -1, or
    // another non-zero value and the value is above 0.
    void appendToString(gstr& text, int32_t value, int32_t signMode) const;
    // The writers of doubles round the double's exact decimal digits half up; counts are held
    // to 400, and every double (subnormals included) gets its true digits.
    // Fixed point: `decimals` decimals, at least `minimumDigits` integer digits.
    void appendToString(gstr& text, double value, int32_t decimals, int32_t signMode, int32_t minimumDigits) const;
    // Fixed width: `width` characters besides the sign (0: as many integer digits as needed);
    // a value that does not fit is written as all nines. Without forceSign a negative value
    // is written as 0 and no sign appears.
    void appendToString(gstr& text, double value, int32_t decimals, int32_t width, bool forceSign) const;
    // Short text: about ten significant digits, no trailing zeros, an exponent ("e+12",
    // "e-7") when the number is very large or very small.
    void appendToStringExp(gstr& text, double value) const;
};
