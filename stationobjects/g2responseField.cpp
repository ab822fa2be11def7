/*
 * Turns the bytes of one reply field into a double, and reads the keywords that describe the
 * field. setAttribute fills the description, setDefaults settles what was not given, and
 * isComplete checks which keywords go together. decode then branches on the type: digit text goes
 * through decodeText, BCD pairs become a digit string, and binary numbers come from
 * gnumberEncoding. Base 10 and BCD digits reach nearest as text with one combined power of ten;
 * other numbers get there through scaled when there are decimals. skipSeparator is a separate step
 * that decode does not call.
 */
#include "stationobjects/g2responseField.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "base/gbyteForm.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "platform/cnumber.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gnumberType.h"

namespace {

// An exponent beyond the reach of any double and of any mantissa's length.
constexpr int64_t largestExponent = 100000000000;

// The double nearest to the digits (optionally signed, with a "." point) times ten to the
// exponent; false when that is beyond a double. Consumes the text.
bool nearest(std::string& text, int64_t exponent, double& value)
{
    // No digits stand for zero: a BCD field of width 0 collects nothing and reads as 0.
    if (text.empty() || text == "-")
        text += '0';
    if (exponent != 0) {
        text += 'e';
        text += std::to_string(exponent);
    }
    // Digits and exponent go through one conversion, so "12" with exponent -1 is read as "12e-1"
    // and gives the double nearest to 1.2. A result too small for a double is accepted as it
    // comes; only an infinite one is refused.
    double v = cStrtod(text.c_str(), nullptr);
    if (std::isinf(v))
        return false;
    value = v;
    return true;
}

// A symbol that is NONE or was not given has another state, so it matches no byte, whatever its
// character holds.
bool is(const gfillCharacter& f, unsigned char c) { return f.state == gfillCharacter::givenCharacter && f.character == c; }
bool isDigit(unsigned char c) { return byteForm::digitValue(c, 10) >= 0; }

// A list of character items, each possibly NONE: all read, the last ending the value.
bool parseCharacters(const gstr& value, gfillCharacter* const* out, int count)
{
    const char* p = value.c_str();
    for (int k = 0; k < count; ++k) {
        gfillCharacter c;
        // The result must be 2 while another item is due and 1 for the last, so too few or too
        // many items fail. Earlier items may already be stored by then, which is why the callers
        // pass temporaries.
        if (c.parse(p, p, true) != (k + 1 < count ? 2 : 1))
            return false;
        *out[k] = c;
    }
    return true;
}

}

int g2responseField::setAttribute(int32_t token, const gstr& value, bool allowMarkers)
{
    switch (token) {
    case kwDECIMALS: {
        if (decimals != -1)
            return setter::givenTwice;
        int32_t n = 0;
        if (parseInteger(value.c_str(), n) != 1 || n < 0)
            return setter::badValue;
        decimals = n;
        return setter::accepted;
    }
    case kwEXPONENT: {
        if (!exponentPlus.isNull())
            return setter::givenTwice;
        gstr plus, minus;
        const char* next = nullptr;
        // Neither text may be empty: a non-null exponentPlus is what marks EXPONENT as given, and
        // an empty text would match at any position in decodeText.
        if (plus.interpretItem(value.c_str(), next) != 2 || plus.length == 0 || minus.interpretItem(next, next) != 1 ||
            minus.length == 0)
            return setter::badValue;
        exponentPlus = plus;
        exponentMinus = minus;
        return setter::accepted;
    }
    case kwSYMBOLS: {
        // The four symbols are stored together, so the state of plusSign alone tells whether
        // SYMBOLS was given.
        if (plusSign.state != gfillCharacter::notGiven)
            return setter::givenTwice;
        gfillCharacter s[4];
        gfillCharacter* const out[] = {&s[0], &s[1], &s[2], &s[3]};
        if (!parseCharacters(value, out, 4))
            return setter::badValue;
        plusSign = s[0];
        minusSign = s[1];
        groupSeparator = s[2];
        decimalPoint = s[3];
        return setter::accepted;
    }
    case kwGREATER_LESS: {
        if (!allowMarkers)
            return setter::unknown;
        if (greaterMark.state != gfillCharacter::notGiven)
            return setter::givenTwice;
        gfillCharacter m[2];
        gfillCharacter* const out[] = {&m[0], &m[1]};
        if (!parseCharacters(value, out, 2))
            return setter::badValue;
        greaterMark = m[0];
        lessMark = m[1];
        return setter::accepted;
    }
    case kwSEPARATOR: {
        if (!allowMarkers)
            return setter::unknown;
        if (separator.isGiven())
            return setter::givenTwice;
        // Compiled aside and swapped in only when the whole value parses, so a bad value leaves
        // the member as it was.
        gbytePatternList compiled(separator.allowEmpty);
        const char* next = nullptr;
        if (compiled.parseItem(value.c_str(), next, false) != 1)
            return setter::badValue;
        separator.swapPattern(compiled);
        return setter::accepted;
    }
    default: return gnumberEncoding::setAttribute(token, value, true);
    }
}

void g2responseField::setDefaults()
{
    if (width == -1)
        width = 0;
    if (decimals == -1)
        decimals = 0;
    // The two marks are given as a pair, so testing one is enough.
    if (numberType::isText(type) && greaterMark.state == gfillCharacter::notGiven) {
        greaterMark.state = gfillCharacter::givenNone;
        lessMark.state = gfillCharacter::givenNone;
    }
}

int g2responseField::isComplete() const
{
    if (!gnumberEncoding::isComplete())
        return 0;
    bool symbols = plusSign.state != gfillCharacter::notGiven;
    if (type == numberType::decimal)
        return symbols ? 1 : 0;
    return symbols || !exponentPlus.isNull() ? 0 : 1;
}

// On failure value and cursor keep what they held, but greaterLess is reset first and may already
// carry a mark found before the text proved unreadable.
int g2responseField::decode(const char*& cursor, int64_t available, double& value, uint8_t& greaterLess) const
{
    greaterLess = notMarked;
    if (available < 0)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(cursor);
    int32_t fieldWidth = width > 0 ? width : 0;
    if (fieldWidth > available)
        return 0;
    if (numberType::isText(type)) {
        // With a fixed width the text sees only that many bytes; without one it may use all that
        // is available and ends where the number ends.
        int32_t n = fieldWidth ? fieldWidth : static_cast<int32_t>(available > INT32_MAX ? INT32_MAX : available);
        int32_t used = 0;
        double v = 0;
        if (!decodeText(p, n, numberType::base(type), v, greaterLess, used))
            return 0;
        value = v;
        cursor += used;
        return 1;
    }
    if (type == numberType::bcd) {
        // Digits first, value once: a sum of pairs times a power of a hundred would drift from
        // the nearest double on long fields and on scaled ones.
        std::string digits;
        digits.reserve(static_cast<size_t>(2 * fieldWidth) + 16);
        for (int32_t i = 0; i < fieldWidth; ++i) {
            const int pair = byteForm::bcdPairOf(p[i], byteForm::bcdNibbles::refused);
            if (pair < 0)
                return 0;
            // Both digits of a pair are written, zeros included: pairs 12 and 07 give "1207", and
            // with decimals 2 the value 12.07.
            digits += static_cast<char>('0' + pair / 10);
            digits += static_cast<char>('0' + pair % 10);
        }
        double v = 0;
        if (!nearest(digits, -static_cast<int64_t>(decimals > 0 ? decimals : 0), v))
            return 0;
        value = v;
        cursor += fieldWidth;
        return 1;
    }
    if (type == numberType::none) {
        cursor += fieldWidth;
        value = 0;
        return 1;
    }
    const char* at = cursor;
    uint32_t raw = 0;
    if (!gnumberEncoding::decode(at, static_cast<int32_t>(available > INT32_MAX ? INT32_MAX : available), raw))
        return 0;
    // The sign depends on the field's width: 255 read from one byte becomes -1, and with decimals
    // 1 the value is -0.1.
    if (numberType::isSigned(type)) {
        value = scaled(static_cast<double>(byteForm::twosComplementOf(raw, fieldWidth)));
    } else {
        value = scaled(static_cast<double>(raw));
    }
    cursor = at;
    return 1;
}

// Reads in a fixed order: leading fill, greater/less mark, sign, digits with separators and point,
// exponent, trailing fill. Each step moves i, never past n, and value and used are written only at
// the end.
int g2responseField::decodeText(const unsigned char* p, int32_t n, int32_t base, double& value, uint8_t& greaterLess,
                                int32_t& used) const
{
    int32_t i = 0;
    // Blanks before and after the sign are skipped only when LEADING admits the blank as a fill
    // character.
    bool blanks = !leading.isNull() && isFillCharacter(leading, ' ');
    auto skipBlanks = [&] {
        if (blanks)
            while (i < n && p[i] == ' ')
                ++i;
    };
    auto isSymbol = [&](unsigned char c) {
        return is(plusSign, c) || is(minusSign, c) || is(groupSeparator, c) || is(decimalPoint, c);
    };
    if (!leading.isNull()) {
        if (leading.length > 0) {
            while (i < n && isFillCharacter(leading, p[i]))
                ++i;
        } else {
            // A LEADING that is given but empty skips whatever cannot begin a number: in base 10,
            // "T=25" starts at the 2, provided neither T nor = is one of the symbols.
            auto starts = [&](unsigned char c) { return byteForm::digitValue(c, base) >= 0 || (base == 10 && isSymbol(c)); };
            while (i < n && !starts(p[i]))
                ++i;
        }
    }
    if (i < n) {
        if (is(greaterMark, p[i])) {
            greaterLess = greater;
            ++i;
        } else if (is(lessMark, p[i])) {
            greaterLess = less;
            ++i;
        }
    }
    skipBlanks();
    bool negative = false;
    if (base == 10 && i < n) {
        if (is(plusSign, p[i])) {
            ++i;
        } else if (is(minusSign, p[i])) {
            negative = true;
            ++i;
        }
    }
    skipBlanks();
    // Base 10 collects the accepted text in the "C" convention and converts it once, scale
    // and exponent included; the other bases hold whole numbers, exact up to 2^53.
    std::string text;
    if (base == 10)
        text = negative ? "-" : "";
    double number = 0;
    bool digitSince = false; // a digit since the start, the last separator or the point
    bool pointSeen = false;
    // A point before any digit, as in ".5", is taken here, because the loop accepts a point only
    // after a digit.
    if (base == 10 && i < n && is(decimalPoint, p[i])) {
        text += '.';
        pointSeen = true;
        ++i;
    }
    while (i < n) {
        unsigned char c = p[i];
        if (base == 10 && is(groupSeparator, c)) {
            // With a comma as separator "1,234" passes, while "1,,234" and ",234" fail.
            if (!digitSince)
                return 0;
            digitSince = false;
            ++i;
            continue;
        }
        if (base == 10 && is(decimalPoint, c)) {
            // A second point would add its digits to the fraction already read.
            if (!digitSince || pointSeen)
                return 0;
            text += '.';
            pointSeen = true;
            digitSince = false;
            ++i;
            continue;
        }
        const int d = byteForm::digitValue(c, base);
        if (d < 0)
            break;
        if (base == 10) {
            text += static_cast<char>(c);
        } else {
            // Tested before the multiplication, so an overlong number is refused instead of
            // becoming infinite. In base 16, "1F" gives 16 * 1 + 15 = 31.
            if ((DBL_MAX - d) / base < number)
                return 0;
            number = base * number + d;
        }
        digitSince = true;
        ++i;
    }
    // Refuses a field without digits and also one whose digits end in a separator or point, such
    // as "12,".
    if (!digitSince)
        return 0;
    int64_t exponent = 0;
    if (base == 10 && !exponentPlus.isNull()) {
        // The exponent may be absent, which leaves it 0. Checking each text's length against the
        // bytes left keeps memcmp inside the field; once a text has matched, at least one digit
        // must follow.
        int32_t left = n - i;
        bool matched = false, negativeExponent = false;
        if (exponentPlus.length <= left && std::memcmp(p + i, exponentPlus.data, static_cast<size_t>(exponentPlus.length)) == 0) {
            i += exponentPlus.length;
            matched = true;
        } else if (exponentMinus.length <= left &&
                   std::memcmp(p + i, exponentMinus.data, static_cast<size_t>(exponentMinus.length)) == 0) {
            i += exponentMinus.length;
            matched = negativeExponent = true;
        }
        if (matched) {
            if (i >= n || !isDigit(p[i]))
                return 0;
            while (i < n && isDigit(p[i])) {
                // Held where any mantissa a reply can hold gives 0 or overflows either way.
                if (exponent < largestExponent)
                    exponent = 10 * exponent + (p[i] - '0');
                ++i;
            }
            if (negativeExponent)
                exponent = -exponent;
        }
    }
    // In a fixed-width field the bytes after the number must pass endsAtWidth, and the whole width
    // is consumed. Without a width the field ends right after the number.
    if (width > 0) {
        if (!endsAtWidth(trailing, p, i, width))
            return 0;
        i = width;
    }
    // With exponent texts "E+" and "E-" and decimals 1, "1.5E+3" has exponent 3 - 1 = 2 and is
    // converted as "1.5e2", that is 150.
    if (base == 10) {
        if (!nearest(text, exponent - (decimals > 0 ? decimals : 0), number))
            return 0;
    } else {
        number = scaled(number);
    }
    value = number;
    used = i;
    return 1;
}

double g2responseField::scaled(double whole) const
{
    if (decimals <= 0)
        return whole;
    // The whole number's exact digits ("%.0f"), then the same conversion as a written one.
    char digits[330];
    // The largest double has 309 digits before the point, so sign and terminator fit too. Dividing
    // by a power of ten instead would round twice once that power is itself inexact, beyond 10^22.
    cFormat(digits, sizeof digits, "%.0f", whole);
    std::string text(digits);
    double v = 0;
    nearest(text, -static_cast<int64_t>(decimals), v); // a quotient never overflows
    return v;
}

int g2responseField::skipSeparator(const char*& cursor, int64_t available) const
{
    if (!separator.isGiven())
        return 1;
    if (available < 0)
        return 0;
    gbytePatternList* parts[1] = {const_cast<gbytePatternList*>(&separator)};
    gpatternMatch found;
    // A longer reply is cut to the largest 32-bit length rather than having its length wrap round.
    uint32_t length = available > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(available);
    if (!found.find(parts, 1, gbyteSpan{cursor, length}, 1, 0))
        return 0;
    // The cursor moves only after a match, to the position where the separator ends.
    cursor = found.position(1);
    return 1;
}
