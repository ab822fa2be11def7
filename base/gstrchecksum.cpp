// Check values over the bytes of a string: the CHECKSUM definitions of driver messages and
// the checksum functions of the script language.
#include "base/gchecksumKind.h"
#include "base/gdigest.h"
#include "base/gstr.h"

namespace {
// Sums (or exclusive ors) of the string read as words of `width` bytes; lane k gathers the
// bytes at k, k + width, ... A trailing partial word counts in the lanes it reaches. Lane
// sums are not cut to 8 bits, so a carry flows into the next lane like in a word sum.
uint32_t laneCombination(const unsigned char* bytes, int32_t length, int width, bool lowFirst, bool exclusiveOr)
{
    uint32_t lanes[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < length; ++i) {
        uint32_t& lane = lanes[i % width];
        lane = exclusiveOr ? lane ^ bytes[i] : lane + bytes[i];
    }
    uint32_t result = 0;
    for (int k = 0; k < width; ++k) {
        int shift = 8 * (lowFirst ? k : width - 1 - k);
        result += lanes[k] << shift;
    }
    return result;
}
}

uint32_t gstr::checksum(gchecksumKind kind, int variant, uint32_t initial, uint32_t finalXor) const
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    int32_t n = data ? length : 0;
    switch (kind) {
    case gchecksumKind::sum:
    case gchecksumKind::exclusiveOr: {
        static const struct {
            int width;
            bool lowFirst;
        } words[] = {{1, true}, {2, true}, {2, false}, {3, true}, {3, false}, {4, true}, {4, false}};
        if (variant < 0 || variant > 6)
            return 0;
        return laneCombination(bytes, n, words[variant].width, words[variant].lowFirst, kind == gchecksumKind::exclusiveOr);
    }
    case gchecksumKind::crc16: {
        gcrc16Digest crc(initial, finalXor);
        crc.update(bytes, static_cast<uint32_t>(n));
        return crc.value();
    }
    case gchecksumKind::crcCcitt: {
        gcrcCcittDigest crc(initial, finalXor);
        crc.update(bytes, static_cast<uint32_t>(n));
        return crc.value();
    }
    case gchecksumKind::crc32: {
        gcrc32Digest crc(initial, finalXor);
        crc.update(bytes, static_cast<uint32_t>(n));
        return crc.value();
    }
    case gchecksumKind::byteSum7:
    case gchecksumKind::byteSum8: {
        uint32_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
            sum += bytes[i];
        return sum & (kind == gchecksumKind::byteSum7 ? 0x7F : 0xFF);
    }
    case gchecksumKind::printable: {
        uint32_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
            sum += static_cast<uint32_t>(bytes[i]) - 32u;
        return sum % 95 + 32;
    }
    default: return 0;
    }
}
