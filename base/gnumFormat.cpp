#include "base/gnumFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/gbyteForm.h"
#include "base/gexception.h"
#include "platform/charclass.h"
#include "platform/cnumber.h"
#include "platform/locale.h"

const char gnumFormat::scriptTerminators[] = " \t\n"
                                             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                             "_+-*/^=<>%$&\"[]():;,.#\\";

namespace {
constexpr const char* fixedBaseError = "illegal base in gnumFormat::appendToString(gstr &,double,int)";

// Counts past these only build ever longer texts of zeros.
constexpr int32_t largestCount = 400;

int32_t clampCount(int32_t n) { return n < 0 ? 0 : (n > largestCount ? largestCount : n); }

int digitOf(unsigned char c) { return byteForm::digitValue(c, 16); }

bool isDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isExponentMark(unsigned char c) { return c == 'E' || c == 'e'; }

// The byte where a number stops: 4 when it may not follow a number, else 1 without any
// digit and 0 with one.
int ending(const gnumFormat& format, const char* p, bool anyDigit)
{
    unsigned char c = static_cast<unsigned char>(*p);
    if (c != 0 && format.terminators && !std::strchr(format.terminators, c))
        return gnumFormat::badTerminator;
    return anyDigit ? gnumFormat::valid : gnumFormat::noDigit;
}

// Binary, octal and hexadecimal numbers.
int readInBase(const gnumFormat& format, const char* p, const char*& end, double* value, int radix, double bound)
{
    bool anyDigit = false;
    for (;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        int d = digitOf(c);
        if (d >= 0 && d < radix) {
            if (value) {
                if (*value >= bound) {
                    end = p;
                    return gnumFormat::overflow;
                }
                *value = *value * radix + d;
            }
            anyDigit = true;
            continue;
        }
        end = p;
        if (c == static_cast<unsigned char>(format.separator))
            return gnumFormat::separatorInBase;
        if (radix != 16 && isExponentMark(c))
            return gnumFormat::exponentInBase;
        if (radix != 16 && isDecimalDigit(c))
            return gnumFormat::digitNotInBase;
        return ending(format, p, anyDigit);
    }
}

// The exponent of a decimal number. With a value the walk also refuses exponents of more
// than 31 bits (overflow); the value itself is made from the whole text afterwards.
int readExponent(const gnumFormat& format, const char* p, const char*& end, double* value)
{
    if (*p == '+' || *p == '-')
        ++p;
    int32_t exponent = 0;
    bool anyDigit = false;
    for (;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (isDecimalDigit(c)) {
            int d = c - '0';
            if (exponent >= (2147483647 - d) / 10) {
                if (value) {
                    end = p;
                    return gnumFormat::overflow;
                }
                continue; // the syntax walk only needs to know where the digits end
            }
            exponent = exponent * 10 + d;
            anyDigit = true;
            continue;
        }
        end = p;
        if (isExponentMark(c))
            return gnumFormat::secondExponent;
        if (c == static_cast<unsigned char>(format.separator))
            return gnumFormat::separatorInExponent;
        int status = ending(format, p, true);
        if (status == gnumFormat::badTerminator)
            return status;
        if (!anyDigit)
            return gnumFormat::exponentWithoutDigit;
        return gnumFormat::valid;
    }
}

// The integer part is accumulated only to stop at the overflow bound where the digits
// would no longer fit.
int readDecimal(const gnumFormat& format, const char* p, const char*& end, double* value)
{
    bool integerDigit = false;
    for (;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (isDecimalDigit(c)) {
            if (value) {
                if (*value >= 1.7976931348623158e307) {
                    end = p;
                    return gnumFormat::overflow;
                }
                *value = *value * 10 + (c - '0');
            }
            integerDigit = true;
            continue;
        }
        if (isExponentMark(c)) {
            if (!integerDigit) {
                end = p;
                return gnumFormat::noDigit;
            }
            return readExponent(format, p + 1, end, value);
        }
        if (c == static_cast<unsigned char>(format.separator)) {
            ++p;
            break;
        }
        end = p;
        return ending(format, p, integerDigit);
    }

    bool fractionDigit = false;
    for (;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (isDecimalDigit(c)) {
            fractionDigit = true;
            continue;
        }
        if (isExponentMark(c)) {
            if (!fractionDigit) {
                end = p;
                return gnumFormat::separatorWithoutDigit;
            }
            return readExponent(format, p + 1, end, value);
        }
        end = p;
        if (c == static_cast<unsigned char>(format.separator))
            return gnumFormat::secondSeparator;
        int status = ending(format, p, true);
        if (status == gnumFormat::badTerminator || fractionDigit)
            return status;
        return gnumFormat::separatorWithoutDigit;
    }
}

// The value of a valid decimal number: the nearest double to its text, so that "0.3" reads
// as the same number in a script as in a station file. Summing digit times a power of ten
// would leave it a unit in the last place off.
int decimalValue(const gnumFormat& format, const char* begin, const char* end, double& value)
{
    std::string text(begin, end);
    for (char& c : text) {
        if (c == format.separator)
            c = '.';
    }
    value = cStrtod(text.c_str(), nullptr);
    return value == HUGE_VAL ? gnumFormat::overflow : gnumFormat::valid;
}

int parseNumber(const gnumFormat& format, const char* text, const char*& end, double* value, bool allowSign)
{
    if (format.base != 0 && format.base != 2 && format.base != 8 && format.base != 10 && format.base != 16)
        throw gtextException("illegal base in gnumFormat::parse()");
    const char* p = text;
    bool negative = false;
    if (allowSign && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    int radix = format.base;
    if (radix == 0) {
        switch (*p) {
        case '$':
            radix = 16;
            ++p;
            break;
        case '%':
            radix = 2;
            ++p;
            break;
        case '&':
            radix = 8;
            ++p;
            break;
        default: radix = 10; break;
        }
    }
    if (value)
        *value = 0;
    int status;
    switch (radix) {
    case 2: status = readInBase(format, p, end, value, 2, 8.988465674311579e307); break;
    case 8: status = readInBase(format, p, end, value, 8, 2.2471164185778946e307); break;
    case 16: status = readInBase(format, p, end, value, 16, 1.1235582092889473e307); break;
    default:
        status = readDecimal(format, p, end, value);
        if (value && status == gnumFormat::valid)
            status = decimalValue(format, p, end, *value);
        break;
    }
    if (value && negative)
        *value = -*value;
    return status;
}

// A finite value of at least 0, written exactly: every decimal digit of the double (at most 309
// before the point and 1074 after it), so that any count of decimals, any width and every
// subnormal get their true digits in bounded time. Floating-point steps through powers of ten
// would turn 10^k into 0 or infinity beyond 308 and lose digits among the subnormals.
class exactDigits {
public:
    std::string digits; // no point; at least one digit before it
    int point = 0;      // how many digits stand before the point

    explicit exactDigits(double value)
    {
        // value = odd integer * 2^-fractionBits has exactly fractionBits decimals.
        int fractionBits = 0;
        if (value != 0) {
            int exponent = 0;
            double mantissa = std::frexp(value, &exponent);
            auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
            int lowest = exponent - 53;
            while ((bits & 1) == 0) {
                bits >>= 1;
                ++lowest;
            }
            fractionBits = lowest < 0 ? -lowest : 0;
        }
        char text[1500];
        auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, fractionBits);
        char* dot = std::find(text, written.ptr, '.');
        point = static_cast<int>(dot - text);
        digits.assign(text, dot);
        if (dot != written.ptr)
            digits.append(dot + 1, written.ptr);
    }

    // Keeps the first `keep` digits (zeros past the end), rounding half up on the digits cut off;
    // a carry out of the first digit adds a digit before the point.
    void roundTo(int keep)
    {
        if (keep >= static_cast<int>(digits.size())) {
            digits.append(static_cast<size_t>(keep) - digits.size(), '0');
            return;
        }
        bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (!up)
            return;
        for (size_t i = digits.size(); i > 0; --i) {
            if (digits[i - 1] != '9') {
                ++digits[i - 1];
                return;
            }
            digits[i - 1] = '0';
        }
        digits.insert(digits.begin(), '1');
        ++point;
    }

    // Digits before the point, leading zeros left out.
    int integerDigits() const
    {
        int first = 0;
        while (first < point && digits[static_cast<size_t>(first)] == '0')
            ++first;
        return point - first;
    }
};

// The value rounded half up to `decimals` decimals, its integer digits filled with zeros to at
// least `integerDigits`; the separator only before decimals.
void appendFixed(std::string& s, exactDigits& x, int32_t decimals, int32_t integerDigits, char separator)
{
    x.roundTo(x.point + decimals);
    int shown = x.integerDigits();
    if (integerDigits > shown)
        s.append(static_cast<size_t>(integerDigits - shown), '0');
    s.append(x.digits, static_cast<size_t>(x.point - shown), static_cast<size_t>(shown));
    if (decimals >= 1) {
        s += separator;
        s.append(x.digits, static_cast<size_t>(x.point), static_cast<size_t>(decimals));
    }
}

// Infinities and NaN have no digits to write.
bool appendNonFinite(std::string& s, double value)
{
    if (std::isnan(value)) {
        s += "NAN";
        return true;
    }
    if (std::isinf(value)) {
        s += value < 0 ? "-INF" : "INF";
        return true;
    }
    return false;
}

void appendNines(std::string& s, int32_t integerDigits, int32_t decimals, char separator)
{
    s.append(static_cast<size_t>(integerDigits), '9');
    if (decimals > 0) {
        s += separator;
        s.append(static_cast<size_t>(decimals), '9');
    }
}

void appendTo(gstr& text, const std::string& s) { text.append(s.data(), static_cast<int32_t>(s.size())); }
}

gnumFormat::gnumFormat(int32_t base, char separator, const char* terminators)
    : base(base), separator(separator), terminators(terminators)
{
    if (base != 0 && base != 2 && base != 8 && base != 10 && base != 16)
        throw gtextException("invalid base in gnumFormat::gnumFormat()");
    if (separator == 0)
        this->separator = userLocale().decimalSeparator[0];
}

int gnumFormat::parse(const char* text, const char*& end, double& value, bool allowSign) const
{
    return parseNumber(*this, text, end, &value, allowSign);
}

int gnumFormat::parse(const char* text, const char*& end, bool allowSign) const
{
    return parseNumber(*this, text, end, nullptr, allowSign);
}

void gnumFormat::appendToString(gstr& text, uint32_t value, int32_t digits) const
{
    digits = clampCount(digits);
    std::string s;
    if (value == 0) {
        s.assign(static_cast<size_t>(digits > 0 ? digits : 1), '0');
        appendTo(text, s);
        return;
    }
    int32_t widest;
    char highest;
    switch (base) {
    case 2:
        widest = 32;
        highest = '1';
        break;
    case 8:
        widest = 11;
        highest = '7';
        break;
    case 10:
        widest = 10;
        highest = '9';
        break;
    case 16:
        widest = 8;
        highest = 'F';
        break;
    default: throw gtextException("illegal base in gnumFormat::appendToString(gstr &,unsigned int)");
    }
    if (digits > widest) {
        s.assign(static_cast<size_t>(digits - widest), '0');
        digits = widest;
    }
    char reversed[32];
    int32_t n = 0;
    for (uint32_t v = value; v != 0; v /= static_cast<uint32_t>(base))
        reversed[n++] = asciiHexDigit(v % static_cast<uint32_t>(base));
    if (digits > 0 && n > digits) {
        s.append(static_cast<size_t>(digits), highest);
    } else {
        if (digits > n)
            s.append(static_cast<size_t>(digits - n), '0');
        while (n > 0)
            s += reversed[--n];
    }
    appendTo(text, s);
}

void gnumFormat::appendToString(gstr& text, int32_t value, int32_t signMode) const
{
    if (base != 2 && base != 8 && base != 10 && base != 16)
        throw gtextException("illegal base in gnumFormat::appendToString(gstr &,unsigned int)");
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        text.appendCharacter('-');
        magnitude = 0u - magnitude;
    } else if (signMode == -1 || (signMode != 0 && value > 0)) {
        text.appendCharacter('+');
    }
    appendToString(text, magnitude, 0);
}

void gnumFormat::appendToString(gstr& text, double value, int32_t decimals, int32_t signMode, int32_t minimumDigits) const
{
    if (base != 10)
        throw gtextException(fixedBaseError);
    decimals = clampCount(decimals);
    minimumDigits = minimumDigits > largestCount ? largestCount : (minimumDigits < -largestCount ? -largestCount : minimumDigits);
    std::string s;
    if (!appendNonFinite(s, value)) {
        if (value < 0) {
            s += '-';
            value = -value;
        } else if (signMode == -1 || (signMode != 0 && value > 0)) {
            s += '+';
        }
        // Without decimals a number below one still shows its units digit.
        exactDigits x(value);
        appendFixed(s, x, decimals, decimals == 0 && minimumDigits < 1 ? 1 : minimumDigits, separator);
    }
    appendTo(text, s);
}

void gnumFormat::appendToString(gstr& text, double value, int32_t decimals, int32_t width, bool forceSign) const
{
    if (base != 10)
        throw gtextException(fixedBaseError);
    decimals = clampCount(decimals);
    width = clampCount(width);
    std::string s;
    bool notANumber = std::isnan(value);
    if (forceSign && !notANumber) {
        s += value < 0 ? '-' : '+';
        if (value < 0)
            value = -value;
    } else if (value < 0) {
        value = 0;
    }
    int32_t integerDigits = decimals > 0 ? width - decimals - 1 : width;
    if (integerDigits < 0)
        integerDigits = 0;
    if (std::isinf(value) && width == 0) {
        s += "INF";
    } else if (notANumber) {
        // What does not fit the field, NaN included, fills it with nines.
        if (width == 0)
            s += "NAN";
        else
            appendNines(s, integerDigits, decimals, separator);
    } else if (std::isinf(value)) {
        appendNines(s, integerDigits, decimals, separator);
    } else {
        exactDigits x(value);
        if (width == 0) {
            appendFixed(s, x, decimals, 1, separator);
        } else {
            x.roundTo(x.point + decimals);
            if (x.integerDigits() > integerDigits)
                appendNines(s, integerDigits, decimals, separator);
            else
                appendFixed(s, x, decimals, integerDigits, separator);
        }
    }
    appendTo(text, s);
}

void gnumFormat::appendToStringExp(gstr& text, double value) const
{
    if (base != 10)
        throw gtextException("illegal base in gnumFormat::appendToStringExp(gstr &,double)");
    std::string s;
    if (value == 0) {
        appendTo(text, "0");
        return;
    }
    if (appendNonFinite(s, value)) {
        appendTo(text, s);
        return;
    }
    if (value < 0) {
        s += '-';
        value = -value;
    }
    // Eleven significant digits, rounded half up; whether an exponent is written is decided on
    // the value before rounding.
    exactDigits x(value);
    auto firstNonZero = [&] { return static_cast<int>(x.digits.find_first_not_of('0')); };
    int e = x.point - 1 - firstNonZero();
    bool withExponent = !(e > -6 && e < 9);
    x.roundTo(firstNonZero() + 11);
    int first = firstNonZero();
    e = x.point - 1 - first;
    int last = static_cast<int>(x.digits.find_last_not_of('0'));
    if (!withExponent) {
        int shown = x.integerDigits();
        if (shown == 0)
            s += '0';
        else
            s.append(x.digits, static_cast<size_t>(x.point - shown), static_cast<size_t>(shown));
        if (last >= x.point) {
            s += separator;
            s.append(x.digits, static_cast<size_t>(x.point), static_cast<size_t>(last - x.point + 1));
        }
    } else {
        s += x.digits[static_cast<size_t>(first)];
        if (last > first) {
            s += separator;
            s.append(x.digits, static_cast<size_t>(first + 1), static_cast<size_t>(last - first));
        }
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "e%+d", e);
        s += exponent;
    }
    appendTo(text, s);
}
