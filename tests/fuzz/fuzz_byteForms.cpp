// Byte forms: every reader of a form agrees with the others on the same bytes (32 and 64 bits and
// doubles; the register field and the number encoding), and what a writer writes reads back.
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gbyteForm.h"
#include "fuzzInput.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gnumberType.h"
#include "stationobjects/gnumericField.h"

using byteForm::bcdNibbles;
using byteForm::byteOrder;
using byteForm::signedness;

namespace {
// The register field refuses BCD from here up.
constexpr uint32_t fieldBcdLimit = 4294967199u;

// Reads the same n bytes as 32-bit, 64-bit and double values, unsigned and signed, and holds the
// results against each other. n may be 0 or far more than eight, so each comparison has its own
// width limit.
void checkIntegers(const unsigned char* p, int32_t n, byteOrder order)
{
    uint32_t u32 = 0, s32 = 0;
    uint64_t u64 = 0, s64 = 0;
    double ud = 0, sd = 0;
    byteForm::integerOf(p, n, order, signedness::unsignedValue, u32);
    byteForm::integerOf(p, n, order, signedness::twosComplement, s32);
    byteForm::integerOf(p, n, order, signedness::unsignedValue, u64);
    byteForm::integerOf(p, n, order, signedness::twosComplement, s64);
    // A double refuses only what could pass its largest: 128 bytes or more.
    const bool unsignedFits = byteForm::integerOf(p, n, order, signedness::unsignedValue, ud);
    const bool signedFits = byteForm::integerOf(p, n, order, signedness::twosComplement, sd);
    // 127 bytes stay below 2 to the power 1016, inside a double's range; from 128 bytes on the
    // reading may fit or not, so neither outcome is demanded.
    FUZZ_CHECK(n >= 128 || (unsignedFits && signedFits));
    // Past four bytes the narrow reading must keep the low 32 bits: 01 02 03 04 05, high byte
    // first, gives 0x0102030405 in 64 bits and 0x02030405 in 32.
    FUZZ_CHECK(u32 == static_cast<uint32_t>(u64));
    FUZZ_CHECK(s32 == static_cast<uint32_t>(s64));
    if (n <= 8)
        FUZZ_CHECK(byteForm::twosComplementOf(u64, n) == static_cast<int64_t>(s64));
    // Six bytes are 48 bits, within the 53 a double holds exactly, so plain equality is right.
    // Seven bytes could already round.
    if (n <= 6) {
        FUZZ_CHECK(ud == static_cast<double>(u64));
        FUZZ_CHECK(sd == static_cast<double>(static_cast<int64_t>(s64)));
    }
    // Written back, in every arithmetic, the same bytes.
    std::string again(static_cast<size_t>(n), '\0');
    auto* out = reinterpret_cast<unsigned char*>(again.data());
    if (n <= 8) {
        byteForm::putInteger(out, n, order, u64);
        FUZZ_CHECK(again.compare(0, again.size(), reinterpret_cast<const char*>(p), again.size()) == 0);
    }
    // The signed double goes in here, so negative values are written too: a single FF was read as
    // -1 and must come out as FF.
    if (n <= 6) {
        byteForm::putInteger(out, n, order, sd);
        FUZZ_CHECK(again.compare(0, again.size(), reinterpret_cast<const char*>(p), again.size()) == 0);
    }
}

void checkBcd(const unsigned char* p, int32_t n)
{
    uint64_t v64 = 0;
    const bool valid = byteForm::bcdOf(p, n, bcdNibbles::refused, UINT64_MAX, v64);
    bool allDigits = true;
    for (int32_t k = 0; k < n; ++k)
        allDigits = allDigits && (p[k] >> 4) <= 9 && (p[k] & 0x0F) <= 9;
    // Nine bytes are at most 18 digits, which always fit in 64 bits, so only a nibble above 9 may
    // cause a refusal. Longer input can also be refused for its size.
    if (n <= 9)
        FUZZ_CHECK(valid == allDigits);
    // The two nibble modes may differ only on nibbles above 9; for bytes already found valid they
    // must give one value.
    uint64_t face = 0;
    if (valid && byteForm::bcdOf(p, n, bcdNibbles::faceValue, UINT64_MAX, face))
        FUZZ_CHECK(face == v64);
    if (valid) {
        std::string again(static_cast<size_t>(n), '\0');
        byteForm::putBcd(reinterpret_cast<unsigned char*>(again.data()), n, v64);
        FUZZ_CHECK(again.compare(0, again.size(), reinterpret_cast<const char*>(p), again.size()) == 0);
        double d = 0;
        FUZZ_CHECK(byteForm::bcdOf(p, n, bcdNibbles::refused, DBL_MAX, d));
        if (v64 < (uint64_t{1} << 53))
            FUZZ_CHECK(d == static_cast<double>(v64));
    }

    // The register field and the number encoding read BCD alike, but for the field's lower limit.
    if (n < 1)
        return;
    uint32_t field = 0, encoded = 0;
    const bool fieldValid = gnumericField::decodeValue(gnumericField::bcd, reinterpret_cast<const char*>(p), n, field);
    gnumberEncoding encoding;
    encoding.type = numberType::bcd;
    encoding.width = n;
    const char* cursor = reinterpret_cast<const char*>(p);
    const bool encodingValid = encoding.decode(cursor, n, encoded) == 1;
    // The two limits differ: 4294967200 is read by the encoding and refused by the field, while
    // 4294967199 is read by both.
    FUZZ_CHECK(encodingValid == (valid && v64 <= UINT32_MAX));
    FUZZ_CHECK(fieldValid == (valid && v64 <= fieldBcdLimit));
    // Whatever the field accepts lies within the encoding's range, so both outputs are set when
    // they are compared.
    if (fieldValid)
        FUZZ_CHECK(field == encoded);
}

// Two to four bytes: the field's and the encoding's names for the orders read the same values.
void checkOrders(const unsigned char* p, int32_t n)
{
    // A single byte has no order, and more than four do not fit the 32-bit results.
    if (n < 2 || n > 4)
        return;
    // The names in a pair seem to contradict each other, yet these are the types that must read
    // equal values. Matching them up by name would make the check fail.
    const struct {
        int32_t fieldType;
        int32_t encodingType;
    } pairs[] = {{gnumericField::bigEndian, numberType::multibyteLoHi}, {gnumericField::littleEndian, numberType::multibyteHiLo}};
    for (const auto& pair : pairs) {
        uint32_t field = 0, encoded = 0;
        FUZZ_CHECK(gnumericField::decodeValue(pair.fieldType, reinterpret_cast<const char*>(p), n, field));
        gnumberEncoding encoding;
        encoding.type = pair.encodingType;
        encoding.width = n;
        const char* cursor = reinterpret_cast<const char*>(p);
        FUZZ_CHECK(encoding.decode(cursor, n, encoded) == 1);
        FUZZ_CHECK(field == encoded);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    const uint8_t choice = in.byte();
    const std::string rest = in.rest();
    const auto* p = reinterpret_cast<const unsigned char*>(rest.data());
    // The cap bounds the work per input while still passing the 128 bytes at which doubles may
    // refuse.
    const auto n = static_cast<int32_t>(rest.size() > 4096 ? 4096 : rest.size());
    const byteOrder order = choice & 1 ? byteOrder::lowFirst : byteOrder::highFirst;
    checkIntegers(p, n, order);
    checkBcd(p, n);
    checkOrders(p, n);
    for (int base : {2, 8, 10, 16})
        for (int32_t k = 0; k < n; ++k) {
            // -1 is the one result allowed besides a digit below the base, so '9' may give 9 in
            // base 10 but not in base 8.
            const int d = byteForm::digitValue(p[k], base);
            FUZZ_CHECK(d >= -1 && d < base);
        }
    return 0;
}
