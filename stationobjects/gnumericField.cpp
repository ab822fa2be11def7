#include "stationobjects/gnumericField.h"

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

int digitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// Digits in a base up to the first other byte; at least one. Every base refuses a value that
// would pass 32 bits.
bool readDigits(const unsigned char* at, const unsigned char* end, uint32_t base, uint32_t& out)
{
    uint64_t v = 0;
    const unsigned char* start = at;
    for (; at < end; ++at) {
        const int d = digitValue(*at);
        if (d >= static_cast<int>(base))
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
    case notGiven:
        return 0;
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
    default:
        break;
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
        out = bytes[0];
        return true;
    case signedByte:
        out = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[0])));
        return true;
    case littleEndian:
    case signedLittleEndian: {
        uint32_t v = type == signedLittleEndian ? static_cast<uint32_t>(static_cast<int8_t>(bytes[0])) : bytes[0];
        for (const unsigned char* b = bytes + 1; b < end; ++b)
            v = (v << 8) | *b;
        out = v;
        return true;
    }
    case bigEndian:
    case signedBigEndian: {
        const unsigned char* last = end - 1;
        uint32_t v = type == signedBigEndian ? static_cast<uint32_t>(static_cast<int8_t>(*last)) : *last;
        for (const unsigned char* b = last; b > bytes;)
            v = (v << 8) | *--b;
        out = v;
        return true;
    }
    case bcd: {
        uint32_t v = 0;
        for (const unsigned char* b = bytes; b < end; ++b) {
            const uint32_t high = *b >> 4, low = *b & 0x0F;
            // A nibble above 9 is no decimal digit: the field is not BCD.
            if (v > 42949671 || high > 9 || low > 9)
                return false;
            v = v * 100 + high * 10 + low;
        }
        out = v;
        return true;
    }
    case decimal:
    case hex:
    case binary:
    case octal: {
        while (bytes < end && *bytes == ' ')
            ++bytes;
        const uint32_t base = type == decimal ? 10 : type == hex ? 16 : type == binary ? 2 : 8;
        return readDigits(bytes, end, base, out);
    }
    default:
        out = 0;
        return true;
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
