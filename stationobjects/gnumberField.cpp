/*
 * Turns a double into the bytes of one message field. The attributes may come in any order;
 * setDefaults must follow them, because it derives the scale and mantissa limit that encode relies
 * on, and isComplete then judges the combination. encode handles the binary, BCD and plain digit
 * types itself and hands DECIMAL to encodeDecimal, which builds integer part, fraction and
 * exponent separately before fitting them to the width. Both paths peel digits off with nextDigit,
 * least significant first.
 */
#include "stationobjects/gnumberField.h"

#include <cmath>
#include <utility>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "stationobjects/gnumberType.h"

namespace {

double frac(double y) { return y - std::floor(y); }

// The next digit of x in the base, least significant first, rounding x half up on the way;
// x becomes what is left of it.
int nextDigit(double& x, double base)
{
    // For an integral x the added half puts the scaled fraction midway between two digits, so a
    // small division error cannot tip it. In base 10, 47 gives 4.75, hence digit 7 with 4 left
    // over.
    double step = (x + 0.5) / base;
    int d = static_cast<int>(base * frac(step));
    x = std::floor(step);
    return d;
}

// The low 32 bits of an integral double, two's complement for a negative one.
uint32_t low32Bits(double r)
{
    if (!std::isfinite(r))
        return 0;
    // Converting a double outside the range of uint32_t is undefined, so it is reduced first; -1
    // becomes 4294967295, all bits set.
    double m = std::fmod(r, 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

// A symbol can be given and still write nothing, so this differs from asking whether it was given
// at all.
bool writes(const gfillCharacter& c) { return c.state == gfillCharacter::givenCharacter; }

}

int gnumberField::setAttribute(int32_t token, const gstr& value)
{
    switch (token) {
    case kwDECIMALS: return setDecimals(value);
    case kwEXPONENT: return setExponent(value);
    case kwSYMBOLS: return setSymbols(value);
    default: break;
    }
    int result = format.setAttribute(token, value, true);
    // A DECIMAL text has no form for a negative number of decimals.
    if (token == kwTYPE && result == setter::accepted && format.type == numberType::decimal && decimalsGiven && decimals < 0) {
        // Puts the type back to none, so the refused word leaves no trace. setDecimals makes the
        // same check for the case where TYPE came first.
        format.type = numberType::none;
        return setter::badValue;
    }
    return result;
}

int gnumberField::setDecimals(const gstr& value)
{
    if (decimalsGiven)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t n = 0;
    int result = parseIntegerItem(value.c_str(), next, n);
    if (result == 0)
        return setter::badValue;
    if (n < 0 && format.type == numberType::decimal)
        return setter::badValue;
    if (result == 2) {
        gfillCharacter point;
        // A decimal point is refused with zero decimals, since no digit would follow it.
        if (n == 0 || point.parse(next, next, true) != 1)
            return setter::badValue;
        decimalPoint = point;
    }
    decimals = n;
    decimalsGiven = true;
    return setter::accepted;
}

int gnumberField::setExponent(const gstr& value)
{
    if (exponentDigits != -1)
        return setter::givenTwice;
    const char* next = nullptr;
    int32_t digits = 0;
    int result = parseIntegerItem(value.c_str(), next, digits);
    if (result == 0 || digits < 0)
        return setter::badValue;
    // Zero stands alone, with no further items. Storing 0 instead of -1 records that EXPONENT was
    // given, so a repeat is refused.
    if (digits == 0) {
        if (result != 1)
            return setter::badValue;
        exponentDigits = 0;
        return setter::accepted;
    }
    int32_t mantissa = 0;
    gstr plus, minus;
    // A parse result of 2 means another item follows and 1 that it was the last, so these checks
    // demand exactly four items: exponent digits, mantissa digits, plus text and minus text.
    if (result != 2 || parseIntegerItem(next, next, mantissa) != 2 || mantissa < 0)
        return setter::badValue;
    if (plus.interpretItem(next, next) != 2 || plus.length == 0)
        return setter::badValue;
    if (minus.interpretItem(next, next) != 1 || minus.length == 0)
        return setter::badValue;
    exponentDigits = digits;
    mantissaDigits = mantissa;
    exponentPlus = std::move(plus);
    exponentMinus = std::move(minus);
    return setter::accepted;
}

int gnumberField::setSymbols(const gstr& value)
{
    // The three symbols are stored together, so the state of the plus sign answers for all of
    // them.
    if (plusSign.state != gfillCharacter::notGiven)
        return setter::givenTwice;
    const char* next = value.c_str();
    gfillCharacter plus, minus, separator;
    if (plus.parse(next, next, true) != 2 || minus.parse(next, next, true) != 2 || separator.parse(next, next, true) != 1)
        return setter::badValue;
    plusSign = plus;
    minusSign = minus;
    groupSeparator = separator;
    return setter::accepted;
}

void gnumberField::setDefaults()
{
    format.setDefaultWidth();
    if (!decimalsGiven)
        decimals = 0;
    if (format.type == numberType::decimal) {
        if (exponentDigits == -1)
            exponentDigits = 0;
        // Half a unit of the last decimal: adding it and then cutting off digits rounds. With two
        // decimals, 1.237 + 0.005 = 1.242 is written as 1.24.
        scale = 0.5 * std::pow(10.0, -decimals);
        if (exponentDigits != 0)
            mantissaLimit = std::pow(10.0, mantissaDigits);
    } else {
        // A negative count divides: DECIMALS -1 turns 120 into 12, while DECIMALS 2 turns 1.5 into
        // 150.
        scale = std::pow(10.0, decimals);
    }
}

int32_t gnumberField::requiredWidth() const
{
    bool separated = writes(groupSeparator);
    int32_t need = 0;
    if (decimals > 0) {
        need += decimals;
        if (writes(decimalPoint))
            ++need;
        if (decimals > 3 && separated)
            need += (decimals - 1) / 3;
    }
    bool signed_ = writes(plusSign) || writes(minusSign);
    if (exponentDigits > 0) {
        // Either exponent text may be written, so room is kept for the longer one. Two decimals
        // with a point, one mantissa digit, two exponent digits and "E+" need 3 + 1 + 2 + 2 = 8
        // characters, as in 1.23E+04.
        int32_t longer = exponentPlus.length > exponentMinus.length ? exponentPlus.length : exponentMinus.length;
        need += exponentDigits + mantissaDigits + longer;
        if (mantissaDigits > 3 && separated)
            need += (mantissaDigits - 1) / 3;
        // With mantissa digits the sign may take the place of a leading one; without, it
        // would have to go beyond the width.
        if (mantissaDigits == 0 && signed_)
            ++need;
    } else if (signed_) {
        ++need;
    }
    return need;
}

int gnumberField::isComplete() const
{
    if (!format.isComplete())
        return 0;
    // The other types have no place for symbols, a decimal point or an exponent, so giving one
    // makes the field incomplete.
    if (format.type != numberType::decimal)
        return plusSign.state == gfillCharacter::notGiven && decimalPoint.state == gfillCharacter::notGiven &&
               exponentDigits == -1;
    if (plusSign.state == gfillCharacter::notGiven || decimals < 0)
        return 0;
    if (decimals > 0 && decimalPoint.state == gfillCharacter::notGiven)
        return 0;
    // An exponent needs at least one digit in front of it, from the mantissa or the decimals.
    if (exponentDigits != 0 && decimals == 0 && mantissaDigits == 0)
        return 0;
    int32_t width = format.field.width;
    return width == 0 || width >= requiredWidth() ? 1 : 0;
}

gstr gnumberField::encode(double x) const
{
    if (!std::isfinite(x))
        x = 0;
    int32_t type = format.type;
    if (type != numberType::decimal && decimals != 0)
        x *= scale;
    if (type == numberType::decimal)
        return encodeDecimal(x);
    gstr out;
    if (type == numberType::byte || type == numberType::multibyteLoHi || type == numberType::multibyteHiLo) {
        // Unsigned types carry the magnitude, so -5 is sent as 5.
        out = format.encode(low32Bits(std::floor(std::fabs(x) + 0.5)));
    } else if (numberType::isSigned(type)) {
        // Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
        out = format.encode(low32Bits(x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)));
    } else if (type == numberType::bcd) {
        int32_t width = format.field.width > 0 ? format.field.width : 0;
        out.setLength(width);
        x = std::fabs(x);
        // Filled from the last byte back, two digits a byte. With width 2, 1234 becomes the bytes
        // 12 34 (hex), and 12345 loses its leading digit and becomes 23 45.
        for (int32_t i = width - 1; i >= 0; --i) {
            int units = nextDigit(x, 10);
            int tens = nextDigit(x, 10);
            out.data[i] = static_cast<char>(units + 16 * tens);
        }
    } else if (numberType::isText(type)) {
        double base = numberType::base(type);
        x = std::fabs(x);
        // A double holds at most 1024 binary digits: the buffer bounds the base-2 worst case.
        char digits[1100];
        int32_t count = 0;
        // The body runs at least once, so zero still yields one digit.
        do {
            int d = nextDigit(x, base);
            digits[count++] = static_cast<char>(d < 10 ? '0' + d : format.letter + (d - 10));
        } while (x > 0 && count < static_cast<int32_t>(sizeof digits));
        out = format.applyWidth(digits, count);
    } else {
        out.setLength(0);
    }
    return out;
}

gstr gnumberField::encodeDecimal(double x) const
{
    const gfillCharacter& sign = x < 0 ? minusSign : plusSign;
    x = std::fabs(x);
    gstr exponent;
    if (exponentDigits > 0) {
        // Chosen so that mantissaDigits digits stand before the point: with one, 12345 gets e = 4
        // and x becomes 1.2345. Zero is set apart because it has no logarithm.
        int e = x == 0 ? 0 : static_cast<int>(std::floor(std::log10(x))) - mantissaDigits + 1;
        x /= std::pow(10.0, e);
        x += scale;
        // Rounding can add a digit. With one mantissa digit and two decimals, 9.996 becomes
        // 10.001, so the exponent goes up by one and 1.00 is written.
        if (x >= mantissaLimit) {
            ++e;
            x /= 10;
        }
        // Only a mantissa length that no double can serve gets here.
        if (!std::isfinite(x)) {
            x = 0;
            e = 0;
        }
        // Picked after the carry above, which can lift an exponent of -1 to 0 and so change the
        // text.
        exponent = e >= 0 ? exponentPlus : exponentMinus;
        double magnitude = std::abs(e);
        int32_t start = exponent.length;
        exponent.setLength(start + exponentDigits);
        for (int32_t k = exponentDigits - 1; k >= 0; --k)
            exponent.data[start + k] = static_cast<char>('0' + nextDigit(magnitude, 10));
    } else {
        // Rounding comes before the split into whole and fraction, so that a carry reaches the
        // integer part: 9.996 with two decimals gives 10.00.
        x += scale;
    }
    double whole = std::floor(x);
    double fraction = x - whole;

    // The integer part, built least significant first.
    gstr reversed;
    int32_t digitCount = 0;
    do {
        // Groups are counted from the units digit, so a separator is added only when another digit
        // follows it.
        if (digitCount > 0 && digitCount % 3 == 0 && writes(groupSeparator))
            reversed.appendCharacter(static_cast<char>(groupSeparator.character));
        reversed.appendCharacter(static_cast<char>('0' + nextDigit(whole, 10)));
        ++digitCount;
    } while (whole > 0);

    gstr fractionPart;
    fractionPart.setLength(0);
    if (decimals > 0) {
        if (writes(decimalPoint))
            fractionPart.appendCharacter(static_cast<char>(decimalPoint.character));
        for (int32_t k = 0; k < decimals; ++k) {
            if (k > 0 && k % 3 == 0 && writes(groupSeparator))
                fractionPart.appendCharacter(static_cast<char>(groupSeparator.character));
            fraction *= 10;
            double digit = std::floor(fraction);
            fraction -= digit;
            fractionPart.appendCharacter(static_cast<char>('0' + static_cast<int>(digit)));
        }
    }

    bool signWritten = writes(sign);
    int32_t width = format.field.width > 0 ? format.field.width : 0;
    int32_t other = fractionPart.length + exponent.length + (signWritten ? 1 : 0);
    int32_t total = width ? width : reversed.length + other;
    int32_t pad = total - reversed.length - other;
    if (pad < 0)
        pad = 0;
    // When the number is too wide, leading integer characters give way and the rest stays. Without
    // a sign, 12345.67 in width 6 has 3 characters after the integer part, leaving 3 for it:
    // 345.67.
    int32_t integerShown = total - pad - other;
    if (integerShown < 0)
        integerShown = 0;
    int32_t justification = format.field.justification;
    char fill = format.field.fill.state == gfillCharacter::givenCharacter ? static_cast<char>(format.field.fill.character) : ' ';

    gstr out;
    out.setLength(0);
    // With width 6 and a blank fill, -2.5 comes out as "-2.5  " for left, "  -2.5" for fullRight
    // and "-  2.5" otherwise.
    if (signWritten && justification != gfieldWidth::fullRight)
        out.appendCharacter(static_cast<char>(sign.character));
    if (justification != gfieldWidth::left)
        for (int32_t k = 0; k < pad; ++k)
            out.appendCharacter(fill);
    if (signWritten && justification == gfieldWidth::fullRight)
        out.appendCharacter(static_cast<char>(sign.character));
    // The buffer is reversed, so starting below its end drops the most significant characters.
    for (int32_t k = integerShown - 1; k >= 0; --k)
        out.appendCharacter(reversed.data[k]);
    out.append(fractionPart);
    out.append(exponent);
    if (justification == gfieldWidth::left)
        for (int32_t k = 0; k < pad; ++k)
            out.appendCharacter(fill);
    // Only an incomplete field can get here with more than its width; the device never sees it.
    if (width && out.length > width)
        out.setLength(width);
    return out;
}
