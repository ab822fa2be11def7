#include "stationobjects/gnumericField.h"

#include <cmath>
#include <string>

#include "base/gbyteForm.h"
#include "base/gnumFormat.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"

namespace {
constexpr int32_t typeWords[][2] = {
    {kwBYTE, gnumericField::byte},
    {kwBIG_ENDIAN, gnumericField::bigEndian},
    {kwLITTLE_ENDIAN, gnumericField::littleEndian},
    {kwDECIMAL, gnumericField::decimal},
    {kwHEX, gnumericField::hex},
    {kwBINARY, gnumericField::binary},
    {kwOCTAL, gnumericField::octal},
    {kwBCD, gnumericField::bcd},
    {kwSIGNED_BYTE, gnumericField::signedByte},
    {kwSIGNED_BIG_ENDIAN, gnumericField::signedBigEndian},
    {kwSIGNED_LITTLE_ENDIAN, gnumericField::signedLittleEndian},
};

// The field has always refused BCD from 4294967200 up, a hundred short of 32 bits: it stopped
// before any pair that could pass them.
constexpr uint32_t largestBcd = 4294967199u;

// The station files name the orders the reverse of the usual way.
byteForm::byteOrder orderOf(int32_t type)
{
    return type == gnumericField::bigEndian || type == gnumericField::signedBigEndian ? byteForm::byteOrder::lowFirst
                                                                                      : byteForm::byteOrder::highFirst;
}

byteForm::signedness signOf(int32_t type)
{
    return type == gnumericField::signedByte || type == gnumericField::signedBigEndian ||
                   type == gnumericField::signedLittleEndian
               ? byteForm::signedness::twosComplement
               : byteForm::signedness::unsignedValue;
}

// Digits in a base up to the first other byte; at least one. Every base refuses a value that
// would pass 32 bits.
bool readDigits(const unsigned char* at, const unsigned char* end, uint32_t base, uint32_t& out)
{
    uint64_t v = 0;
    const unsigned char* start = at;
    for (; at < end; ++at) {
        const int d = byteForm::digitValue(*at, static_cast<int32_t>(base));
        if (d < 0)
            break;
        v = v * base + static_cast<uint32_t>(d);
        if (v > UINT32_MAX)
            return false;
    }
    if (at == start)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}
} // namespace

int gnumericField::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwTYPE)
        return gmessageField::setAttribute(token, value);
    if (type != notGiven)
        return setter::givenTwice;
    int32_t word = -1;
    if (parseKeyword(value.c_str(), word) != 1)
        return setter::badValue;
    for (const auto& entry : typeWords)
        if (entry[0] == word) {
            type = entry[1];
            return setter::accepted;
        }
    return setter::badValue;
}

void gnumericField::setDefaults()
{
    if (offset == offsetNotGiven)
        offset = 0;
}

int gnumericField::isComplete() const
{
    switch (type) {
    case notGiven: return 0;
    case byte:
    case signedByte:
        if (length > 1)
            return 0;
        break;
    case bigEndian:
    case littleEndian:
    case signedBigEndian:
    case signedLittleEndian:
        if (length < 2 || length > 4)
            return 0;
        break;
    case bcd:
        // Without a LENGTH the digits would run to the reply's end, its terminator and
        // anything after the value included.
        if (length < 1)
            return 0;
        break;
    default: break;
    }
    return hasResponse() ? 1 : 0;
}

bool gnumericField::decodeValue(int32_t type, const char* field, int32_t count, uint32_t& out)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    const unsigned char* end = bytes + (count > 0 ? count : 0);
    if (count <= 0)
        return false;
    switch (type) {
    case byte:
    case signedByte:
        // A byte field longer than one reads its first byte.
        return byteForm::integerOf(bytes, 1, byteForm::byteOrder::highFirst, signOf(type), out);
    case littleEndian:
    case signedLittleEndian:
    case bigEndian:
    case signedBigEndian: return byteForm::integerOf(bytes, count, orderOf(type), signOf(type), out);
    case bcd: return byteForm::bcdOf(bytes, count, byteForm::bcdNibbles::refused, largestBcd, out);
    case decimal:
    case hex:
    case binary:
    case octal: {
        while (bytes < end && *bytes == ' ')
            ++bytes;
        const uint32_t base = type == decimal ? 10 : type == hex ? 16 : type == binary ? 2 : 8;
        return readDigits(bytes, end, base, out);
    }
    default: out = 0; return true;
    }
}

void gnumericField::decode(const char* bytes, int32_t count)
{
    uint32_t v = 0;
    if (decodeValue(type, bytes, count, v))
        value(static_cast<int32_t>(v));
    else
        valueFailure();
}

bool gnumericField::decodeReal(int32_t type, const char* bytes, int32_t count, double& out)
{
    if (type != decimal) {
        uint32_t v = 0;
        if (!decodeValue(type, bytes, count, v))
            return false;
        out = isSignedType(type) ? static_cast<double>(static_cast<int32_t>(v)) : static_cast<double>(v);
        return true;
    }
    if (count <= 0)
        return false;
    // The field is not ended by a zero byte; the number stops at the first byte that is not its own.
    std::string text(bytes, static_cast<size_t>(count));
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    static const gnumFormat format(10, '.', nullptr);
    const char* end = nullptr;
    double v = 0;
    if (format.parse(text.c_str() + first, end, v, true) != gnumFormat::valid || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
