// Conversions between numbers and texts: number texts in a base, byte strings read as integers
// in either byte order, packed BCD, escapes and hexadecimal dumps, and the fixed-width texts and
// byte strings that device messages are built from.
#include "scriptlib/sclConversions.h"

#include <cfloat>
#include <cmath>

#include "base/gbyteForm.h"
#include "base/gnumFormat.h"
#include "platform/locale.h"
#include "script/sclArgumentList.h"
#include "script/sclTask.h"

namespace {

// Digit and byte strings longer than this are refused: no device field is that long, and a
// count near 2^32 would ask for gigabytes.
constexpr uint32_t longestField = 65535;

int32_t lengthOf(const gstr& s) { return s.isNull() ? 0 : s.length; }
const unsigned char* unsignedBytesOf(const gstr& s) { return reinterpret_cast<const unsigned char*>(s.data); }
byteForm::byteOrder orderOf(bool firstHighest)
{
    return firstHighest ? byteForm::byteOrder::highFirst : byteForm::byteOrder::lowFirst;
}

// The number at the start of the text (after blanks), or what can be read of it; 0 when there
// is none. The status is not reported: "12abc" is 12.
double leadingNumber(const gstr& text, int32_t base, char separator)
{
    const char* p = text.c_str();
    while (*p == ' ')
        ++p;
    gnumFormat format(base, separator, nullptr);
    const char* end = p;
    double value = 0;
    if (format.parse(p, end, value, true) == gnumFormat::valid)
        return value;
    // A number cut short ("1.5e", "12.", "3e-"): read again what lies before the faulty part.
    // Such tails are a few bytes long, so a few tries do.
    for (int tries = 0; tries < 4 && end > p; ++tries) {
        gstr head(p, static_cast<int32_t>(end - p));
        const char* headEnd = nullptr;
        double headValue = 0;
        if (format.parse(head.c_str(), headEnd, headValue, true) == gnumFormat::valid)
            return headValue;
        --end;
    }
    return 0;
}

// Bytes as an unsigned (or, signed, two's complement) integer, the first byte highest or lowest.
double integerOf(const sclArgumentList& arguments, bool firstHighest, bool isSigned)
{
    const gstr& s = arguments.values[0].text;
    const auto sign = isSigned ? byteForm::signedness::twosComplement : byteForm::signedness::unsignedValue;
    double value = 0;
    if (!byteForm::integerOf(unsignedBytesOf(s), lengthOf(s), orderOf(firstHighest), sign, value))
        sclTask::raiseAt(arguments.starts[0], sclError::overflow);
    return value;
}

// The count argument of a digit or byte string.
uint32_t fieldCount(const sclArgumentList& arguments)
{
    uint32_t n = 1;
    arguments.values[1].getPositive(n);
    if (n > longestField)
        sclTask::raiseAt(arguments.starts[1], sclError::illegalValue);
    return n;
}

// The whole number nearest to x (halves upwards); an infinite or undefined x has none.
double wholeNumber(const sclArgumentList& arguments)
{
    double v = std::floor(arguments.values[0].number + 0.5);
    if (!std::isfinite(v))
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    return v;
}

void digitString(sclValue& result, const sclArgumentList& arguments, int base, const char* digits)
{
    double v = wholeNumber(arguments);
    uint32_t n = fieldCount(arguments);
    gstr text;
    if (v < 0) {
        text.appendCharacter('-');
        v = -v;
    }
    int32_t at = text.length;
    text.setLength(at + static_cast<int32_t>(n));
    for (int32_t k = at + static_cast<int32_t>(n) - 1; k >= at; --k) {
        text.data[k] = digits[static_cast<int>(std::floor(std::fmod(v, base)))];
        v = std::floor(v / base);
    }
    result.adoptString(text);
}

// The low n bytes of x, two's complement for a negative x.
void byteString(sclValue& result, const sclArgumentList& arguments, bool firstHighest)
{
    double v = wholeNumber(arguments);
    uint32_t n = fieldCount(arguments);
    gstr bytes;
    bytes.setLength(static_cast<int32_t>(n));
    byteForm::putInteger(reinterpret_cast<unsigned char*>(bytes.data), static_cast<int32_t>(n), orderOf(firstHighest), v);
    result.adoptString(bytes);
}

}

void functionAscii(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    const gstr& s = arguments.values[0].text;
    result.setNumber(lengthOf(s) > 0 ? s.at(0) : 0);
}

void functionSignedAscii(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    const gstr& s = arguments.values[0].text;
    result.setNumber(lengthOf(s) > 0 ? static_cast<signed char>(s.at(0)) : 0);
}

void functionVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    // The operator's convention, with either decimal mark.
    result.setNumber(leadingNumber(arguments.values[0].text, 10, decimalMarkOf(arguments.values[0].text.c_str())));
}

void functionIval(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(leadingNumber(arguments.values[0].text, 0, '.'));
}

void functionHexVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(leadingNumber(arguments.values[0].text, 16, '.'));
}

void functionBinVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(leadingNumber(arguments.values[0].text, 2, '.'));
}

void functionOctVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(leadingNumber(arguments.values[0].text, 8, '.'));
}

void functionHiLoVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(integerOf(arguments, true, false));
}

void functionLoHiVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(integerOf(arguments, false, false));
}

void functionSignedHiLoVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(integerOf(arguments, true, true));
}

void functionSignedLoHiVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    result.setNumber(integerOf(arguments, false, true));
}

void functionBcdVal(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    const gstr& s = arguments.values[0].text;
    double value = 0;
    // Nibbles above 9 count at face value: devices that send them are read, not refused.
    if (!byteForm::bcdOf(unsignedBytesOf(s), lengthOf(s), byteForm::bcdNibbles::faceValue, DBL_MAX, value))
        sclTask::raiseAt(arguments.starts[0], sclError::overflow);
    result.setNumber(value);
}

void functionEscapes(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    const gstr& s = arguments.values[0].text;
    int32_t n = lengthOf(s);
    gstr out("", 0);
    out.reserve(n);
    // By length, not to the first NUL: a text may carry zero bytes.
    for (int32_t k = 0; k < n;) {
        if (s.data[k] != '\\') {
            out.appendCharacter(s.data[k++]);
            continue;
        }
        if (k + 1 == n)
            sclTask::raiseAt(arguments.starts[0], sclError::illegalEscapeSequence);
        const char* cursor = s.data + k;
        unsigned char byte = 0;
        if (s.data[k + 1] == 0) {
            cursor += 2; // a backslash before a zero byte stands for that byte
        } else if (!gstr::interpretBackslashEscapeSequence(cursor, byte) || cursor > s.data + n) {
            sclTask::raiseAt(arguments.starts[0], sclError::illegalEscapeSequence);
        }
        out.appendCharacter(static_cast<char>(byte));
        k = static_cast<int32_t>(cursor - s.data);
    }
    result.adoptString(out);
}

void functionHexDump(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gstr bytes;
    if (!bytes.setFromHexDump(arguments.values[0].text))
        sclTask::raiseAt(arguments.starts[0], sclError::illegalHexadecimalString);
    result.adoptString(bytes);
}

void functionStr(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gstr text("", 0);
    gnumFormat(10, 0, nullptr).appendToStringExp(text, arguments.values[0].number);
    result.adoptString(text);
}

void functionIstr(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    gstr text("", 0);
    gnumFormat(10, '.', nullptr).appendToStringExp(text, arguments.values[0].number);
    result.adoptString(text);
}

void functionFmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t width = 0, decimals = 0;
    arguments.values[1].getUnsigned(width);
    arguments.values[2].getUnsigned(decimals);
    gstr text("", 0);
    if (width == 0 && decimals == 0) {
        result.adoptString(text);
        return;
    }
    if (width > 100)
        sclTask::raiseAt(arguments.starts[1], sclError::illegalValue);
    if (decimals > 100)
        sclTask::raiseAt(arguments.starts[2], sclError::illegalValue);
    double x = std::fmod(arguments.values[0].number, 1e101);
    int32_t field = static_cast<int32_t>(decimals != 0 ? width + decimals + 1 : width);
    gstr digits("", 0);
    gnumFormat(10, '.', nullptr)
        .appendToString(digits, std::fabs(x), static_cast<int32_t>(decimals), 0, static_cast<int32_t>(width));
    // Digits beyond the width are dropped from the front; the sign stands outside the field.
    if (x < 0)
        text.appendCharacter('-');
    int32_t from = digits.length > field ? digits.length - field : 0;
    for (int32_t k = digits.length; k < field; ++k)
        text.appendCharacter('0');
    text.append(digits.data + from, digits.length - from);
    result.adoptString(text);
}

void functionChr(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    int32_t b = -1;
    arguments.values[0].getInteger(b);
    if (b < 0 || b > 255)
        sclTask::raiseAt(arguments.starts[0], sclError::byteExpected);
    char c = static_cast<char>(b);
    result.setString(&c, 1);
}

void functionBinFmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    digitString(result, arguments, 2, "01");
}

void functionOctFmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    digitString(result, arguments, 8, "01234567");
}

void functionHexFmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    digitString(result, arguments, 16, "0123456789ABCDEF");
}

void functionHexFmtLower(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    digitString(result, arguments, 16, "0123456789abcdef");
}

void functionBcdFmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    double v = wholeNumber(arguments);
    if (v < 0)
        sclTask::raiseAt(arguments.starts[0], sclError::illegalValue);
    uint32_t n = fieldCount(arguments);
    gstr bytes;
    bytes.setLength(static_cast<int32_t>(n));
    byteForm::putBcd(reinterpret_cast<unsigned char*>(bytes.data), static_cast<int32_t>(n), v);
    result.adoptString(bytes);
}

void functionHiLoFmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    byteString(result, arguments, true);
}

void functionLoHiFmt(sclTask&, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    byteString(result, arguments, false);
}
