#include <gtest/gtest.h>

#include <vector>

#include "base/gstr.h"

namespace {
gstr bytes(std::vector<unsigned char> b)
{
    return gstr(reinterpret_cast<const char*>(b.data()), static_cast<int32_t>(b.size()));
}
}

TEST(gstrChecksum, SumsAndExclusiveOrsOfWords)
{
    struct wordCase {
        int kind, variant;
        std::vector<unsigned char> data;
        uint32_t value;
    };
    const wordCase cases[] = {
        {1, 0, {0x01, 0xFF, 0x01, 0x01}, 0x102},
        {1, 2, {0x01, 0xFF, 0x01, 0x01}, 0x0300},  // 0x01FF + 0x0101
        {1, 1, {0x01, 0xFF, 0x01, 0x01}, 0x10002}, // 0xFF01 + 0x0101, not cut to 16 bits
        {1, 6, {0x01, 0x02, 0x03, 0x04}, 0x01020304},
        {1, 5, {0x01, 0x02, 0x03, 0x04}, 0x04030201},
        {1, 4, {0x01, 0x02, 0x03, 0x04, 0x05}, 0x050703}, // 0x010203 + 0x040500
        {1, 3, {0x01, 0x02, 0x03, 0x04, 0x05}, 0x030705}, // 0x030201 + 0x000504
        {1, 6, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02}, 0x00000001}, // wraps at 32 bits
        {2, 0, {0x12, 0x34, 0x56, 0x78}, 0x08},
        {2, 2, {0x12, 0x34, 0x56, 0x78}, 0x444C}, // 0x1234 XOR 0x5678
        {2, 1, {0x12, 0x34, 0x56, 0x78}, 0x4C44},
        {2, 6, {0x12, 0x34, 0x56, 0x78, 0xFF}, 0xED345678},
    };
    for (const wordCase& c : cases)
        EXPECT_EQ(c.value, bytes(c.data).checksum(c.kind, c.variant, 0, 0)) << "kind " << c.kind << " variant " << c.variant;
}

TEST(gstrChecksum, CrcKindsWithInitialAndFinalValues)
{
    gstr check("123456789");
    EXPECT_EQ(0xBB3Du, check.checksum(3, 0, 0, 0));
    EXPECT_EQ(0x4B37u, check.checksum(3, 0, 0xFFFF, 0));
    EXPECT_EQ(0x44C2u, check.checksum(3, 0, 0, 0xFFFF));
    EXPECT_EQ(0x29B1u, check.checksum(4, 0, 0xFFFF, 0));
    EXPECT_EQ(0x31C3u, check.checksum(4, 0, 0, 0));
    EXPECT_EQ(0xCBF43926u, check.checksum(5, 0, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_EQ(0x340BC6D9u, check.checksum(5, 0, 0xFFFFFFFF, 0));
    // The variant does not matter to the CRCs; the 16-bit ones keep 16 bits.
    EXPECT_EQ(0x29B1u, check.checksum(4, 9, 0x7777FFFF, 0x55550000));

    // No bytes: initial XOR final.
    for (const gstr& none : {gstr(), gstr("")}) {
        EXPECT_EQ((0x1234u ^ 0x00FFu), none.checksum(3, 0, 0xAAAA1234, 0xBBBB00FF));
        EXPECT_EQ((0x1234u ^ 0x00FFu), none.checksum(4, 0, 0xAAAA1234, 0xBBBB00FF));
        EXPECT_EQ(0xAAAA1234u ^ 0xBBBB00FFu, none.checksum(5, 0, 0xAAAA1234, 0xBBBB00FF));
        EXPECT_EQ(0u, none.checksum(1, 6, 0, 0));
    }
}

TEST(gstrChecksum, ByteSumsAndUnknownKinds)
{
    gstr text("\x80\x80\x7F");
    EXPECT_EQ(0x7Fu, text.checksum(6, 0, 0, 0)); // 0x17F & 0x7F
    EXPECT_EQ(0x7Fu, text.checksum(7, 0, 0, 0));
    EXPECT_EQ(0x7Eu, gstr("\x7F\x7F").checksum(6, 0, 0, 0));
    EXPECT_EQ(0xFEu, gstr("\x7F\x7F").checksum(7, 0, 0, 0));
    EXPECT_EQ(65u, gstr("A").checksum(8, 0, 0, 0));
    EXPECT_EQ(101u, bytes({0}).checksum(8, 0, 0, 0));
    EXPECT_EQ(32u + (33u + 34u) % 95u, gstr("AB").checksum(8, 0, 0, 0));

    gstr any("ABC");
    EXPECT_EQ(0u, any.checksum(0, 0, 0, 0));
    EXPECT_EQ(0u, any.checksum(9, 0, 0, 0));
    EXPECT_EQ(0u, any.checksum(1, 7, 0, 0));
    EXPECT_EQ(0u, any.checksum(2, -1, 0, 0));
}
