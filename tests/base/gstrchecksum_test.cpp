/*
 * Checks gstr::checksum against fixed expected values, with a kind, a variant and an initial and a
 * final value passed to each call. Word sums and exclusive ors run from a table, since there the
 * variant picks word width and byte order. CRCs are checked for how the initial and final values
 * enter the result. Byte sums, the printable kind and unknown kinds or variants follow as single
 * calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/gchecksumKind.h"
#include "base/gstr.h"

namespace {
// The explicit length keeps zero bytes in the data, which a terminated string would end at.
gstr bytes(std::vector<unsigned char> b) { return gstr(reinterpret_cast<const char*>(b.data()), static_cast<int32_t>(b.size())); }

using enum gchecksumKind;
}

TEST(gstrChecksum, SumsAndExclusiveOrsOfWords)
{
    struct wordCase {
        gchecksumKind kind;
        // 0 takes single bytes; 1 and 2 take 16-bit words, 3 and 4 24-bit, 5 and 6 32-bit. Odd
        // numbers and 5 put the low byte first, while 2, 4 and 6 put the high byte first. A short
        // last word is filled up with zero bytes.
        int variant;
        std::vector<unsigned char> data;
        uint32_t value;
    };
    const wordCase cases[] = {
        {sum, 0, {0x01, 0xFF, 0x01, 0x01}, 0x102},
        {sum, 2, {0x01, 0xFF, 0x01, 0x01}, 0x0300},  // 0x01FF + 0x0101
        {sum, 1, {0x01, 0xFF, 0x01, 0x01}, 0x10002}, // 0xFF01 + 0x0101, not cut to 16 bits
        {sum, 6, {0x01, 0x02, 0x03, 0x04}, 0x01020304},
        {sum, 5, {0x01, 0x02, 0x03, 0x04}, 0x04030201},
        {sum, 4, {0x01, 0x02, 0x03, 0x04, 0x05}, 0x050703},                     // 0x010203 + 0x040500
        {sum, 3, {0x01, 0x02, 0x03, 0x04, 0x05}, 0x030705},                     // 0x030201 + 0x000504
        {sum, 6, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02}, 0x00000001}, // wraps at 32 bits
        {exclusiveOr, 0, {0x12, 0x34, 0x56, 0x78}, 0x08},
        {exclusiveOr, 2, {0x12, 0x34, 0x56, 0x78}, 0x444C}, // 0x1234 XOR 0x5678
        {exclusiveOr, 1, {0x12, 0x34, 0x56, 0x78}, 0x4C44},
        {exclusiveOr, 6, {0x12, 0x34, 0x56, 0x78, 0xFF}, 0xED345678},
    };
    for (const wordCase& c : cases)
        EXPECT_EQ(c.value, bytes(c.data).checksum(c.kind, c.variant, 0, 0))
            << "kind " << static_cast<int>(c.kind) << " variant " << c.variant;
}

TEST(gstrChecksum, CrcKindsWithInitialAndFinalValues)
{
    gstr check("123456789");
    EXPECT_EQ(0xBB3Du, check.checksum(crc16, 0, 0, 0));
    EXPECT_EQ(0x4B37u, check.checksum(crc16, 0, 0xFFFF, 0));
    // The final value is XORed in last: 0xBB3D ^ 0xFFFF = 0x44C2.
    EXPECT_EQ(0x44C2u, check.checksum(crc16, 0, 0, 0xFFFF));
    EXPECT_EQ(0x29B1u, check.checksum(crcCcitt, 0, 0xFFFF, 0));
    EXPECT_EQ(0x31C3u, check.checksum(crcCcitt, 0, 0, 0));
    EXPECT_EQ(0xCBF43926u, check.checksum(crc32, 0, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_EQ(0x340BC6D9u, check.checksum(crc32, 0, 0xFFFFFFFF, 0));
    // The variant does not matter to the CRCs; the 16-bit ones keep 16 bits.
    EXPECT_EQ(0x29B1u, check.checksum(crcCcitt, 9, 0x7777FFFF, 0x55550000));

    // No bytes: initial XOR final.
    for (const gstr& none : {gstr(), gstr("")}) {
        EXPECT_EQ((0x1234u ^ 0x00FFu), none.checksum(crc16, 0, 0xAAAA1234, 0xBBBB00FF));
        EXPECT_EQ((0x1234u ^ 0x00FFu), none.checksum(crcCcitt, 0, 0xAAAA1234, 0xBBBB00FF));
        EXPECT_EQ(0xAAAA1234u ^ 0xBBBB00FFu, none.checksum(crc32, 0, 0xAAAA1234, 0xBBBB00FF));
        EXPECT_EQ(0u, none.checksum(sum, 6, 0, 0));
    }
}

TEST(gstrChecksum, ByteSumsAndUnknownKinds)
{
    gstr text("\x80\x80\x7F");
    EXPECT_EQ(0x7Fu, text.checksum(byteSum7, 0, 0, 0)); // 0x17F & 0x7F
    EXPECT_EQ(0x7Fu, text.checksum(byteSum8, 0, 0, 0));
    // 0x7F + 0x7F = 0xFE has bit 7 set, so here the two kinds differ.
    EXPECT_EQ(0x7Eu, gstr("\x7F\x7F").checksum(byteSum7, 0, 0, 0));
    EXPECT_EQ(0xFEu, gstr("\x7F\x7F").checksum(byteSum8, 0, 0, 0));
    EXPECT_EQ(65u, gstr("A").checksum(printable, 0, 0, 0));
    // 0 - 32 wraps as unsigned 32-bit to 4294967264, which leaves 69 modulo 95, and 32 + 69 = 101.
    EXPECT_EQ(101u, bytes({0}).checksum(printable, 0, 0, 0));
    EXPECT_EQ(32u + (33u + 34u) % 95u, gstr("AB").checksum(printable, 0, 0, 0));

    gstr any("ABC");
    // Kinds and variants out of range give 0, not an exception.
    EXPECT_EQ(0u, any.checksum(static_cast<gchecksumKind>(0), 0, 0, 0));
    EXPECT_EQ(0u, any.checksum(static_cast<gchecksumKind>(9), 0, 0, 0));
    EXPECT_EQ(0u, any.checksum(sum, 7, 0, 0));
    EXPECT_EQ(0u, any.checksum(exclusiveOr, -1, 0, 0));
}
