#pragma once
// How one number is read from a device's reply: the number encoding (binary, BCD or digit
// text) with, for written numbers, the sign, group and decimal symbols, a greater/less mark,
// a power-of-ten exponent, a decimal scale and a separator that must follow. A part of the
// objects that read numbers from replies, which hand it their keywords.
//
// A value is the double nearest to what the field writes, scale included: «0.3» with no
// decimals and «3» with DECIMALS 1 both read as the literal 0.3, so that a reply compares equal
// to a number written in the station file.
#include <cstdint>

#include "base/gbytePattern.h"
#include "base/gstr.h"
#include "definition/gfillCharacter.h"
#include "stationobjects/gnumberEncoding.h"

class g2responseField : public gnumberEncoding {
public:
    static constexpr uint8_t notMarked = 0;
    static constexpr uint8_t greater = 1;
    static constexpr uint8_t less = 255;

    gfillCharacter plusSign, minusSign, groupSeparator, decimalPoint; // SYMBOLS
    gstr exponentPlus, exponentMinus;                                 // EXPONENT; null until given
    int32_t decimals = -1;                                            // DECIMALS; -1 until given, then 0
    gfillCharacter greaterMark, lessMark;                             // GREATER_LESS
    gbytePatternList separator;                                       // SEPARATOR

    // DECIMALS, EXPONENT, SYMBOLS and, where the owner allows markers, GREATER_LESS and
    // SEPARATOR; then the encoding's TYPE (signed kinds too), WIDTH and LEADING.
    int setAttribute(int32_t token, const gstr& value, bool allowMarkers);
    void setDefaults();
    // DECIMAL needs SYMBOLS; no other kind takes SYMBOLS or EXPONENT.
    int isComplete() const;

    // Reads one field at the cursor from `available` bytes: 1 with the value, the mark and the
    // cursor past the field; 0 with the cursor unchanged. A fixed width beyond the bytes
    // available fails: nothing is read past them.
    int decode(const char*& cursor, int64_t available, double& value, uint8_t& greaterLess) const;
    // Steps over the SEPARATOR anchored at the cursor: 1 (also when none was given) or 0.
    int skipSeparator(const char*& cursor, int64_t available) const;

private:
    int decodeText(const unsigned char* p, int32_t n, int32_t base, double& value, uint8_t& greaterLess, int32_t& used) const;
    // A whole number read in another base, divided by ten to the DECIMALS.
    double scaled(double whole) const;
};
