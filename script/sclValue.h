#pragma once
// The one value type of the script language: a text, a number or a truth value. A number also
// carries the integer ranges it fits, so a caller asks for "an unsigned" or "a byte" with one
// bit test.
#include <cstdint>

#include "base/gstr.h"

class sclValue {
public:
    // Bits of the kind word.
    static constexpr int32_t stringKind = 1;
    static constexpr int32_t numberKind = 2;
    static constexpr int32_t booleanKind = 4;
    static constexpr int32_t integerRange = 8;    // -2147483648 .. 2147483647
    static constexpr int32_t unsignedRange = 16;  // 0 .. 4294967295
    static constexpr int32_t positiveRange = 32;  // 1 .. 4294967295
    static constexpr int32_t byteRange = 64;      // -128 .. 255

    // 0: no value yet.
    int32_t kind = 0;
    double number = 0;
    int32_t truth = 0;
    gstr text;

    sclValue() = default;
    sclValue(const sclValue& other) = default;
    sclValue& operator=(const sclValue& other) = default;

    sclValue& setNumber(double x);
    void setString(const gstr& s);
    void setBoolean(int32_t b);

    int32_t kindOf() const { return kind & 7; }

    // 1 and the value when the kind word has the needed bit, else 0 and out untouched.
    int copyString(gstr& out) const;
    int getNumber(double& out) const;
    int getBoolean(int32_t& out) const;
};
