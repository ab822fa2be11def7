/*
 * Compares SHA-1 and CRC results with known digests and checks that the way input is cut up makes
 * no difference. The SHA-1 helpers feed one message whole, byte by byte or in uneven pieces from
 * an odd address, and return hex text to compare. The CRC tests drive three kinds through the
 * common gdigest interface. The last test watches, through an observer called when blocks are
 * freed, that nothing of the hashed input is left in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdigest.h"

namespace {
std::string hex(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

std::string sha1Whole(const std::string& message)
{
    gsha1Digest sha;
    uint8_t out[20];
    sha.digest(out, reinterpret_cast<const uint8_t*>(message.data()), static_cast<uint32_t>(message.size()));
    return hex(out, 20);
}

std::string sha1ByteByByte(const std::string& message)
{
    gsha1Digest sha;
    for (char c : message) {
        uint8_t b = static_cast<uint8_t>(c);
        sha.update(&b, 1);
    }
    uint8_t out[20];
    sha.final(out);
    return hex(out, 20);
}

// From an odd address, in pieces of uneven lengths that cross block ends.
std::string sha1Unaligned(const std::string& message)
{
    // One spare byte lets the message start one past the vector's aligned storage, which makes its
    // address odd.
    std::vector<uint8_t> storage(message.size() + 1);
    uint8_t* odd = storage.data() + 1;
    std::memcpy(odd, message.data(), message.size());
    gsha1Digest sha;
    // The running total goes 1, 64, 67, 197, 204, 268, 273: the second piece ends exactly on a
    // 64-byte block, and the 130 bytes cross the block ends at 128 and 192.
    static const uint32_t pieces[] = {1, 63, 3, 130, 7, 64, 5};
    size_t at = 0;
    for (int i = 0; at < message.size(); i = (i + 1) % 7) {
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(pieces[i], message.size() - at));
        sha.update(odd + at, n);
        at += n;
    }
    EXPECT_EQ(0, std::memcmp(odd, message.data(), message.size())) << "the caller's bytes changed";
    uint8_t out[20];
    sha.final(out);
    return hex(out, 20);
}

// Global because the observer is a plain function without captures. The bytes are copied, as the
// block itself is about to be freed.
std::vector<std::vector<uint8_t>> wipedBlocks;
void recordWipedBlock(const void* data, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    wipedBlocks.emplace_back(p, p + bytes);
}

const uint8_t* bytesOf(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
}

TEST(gsha1Digest, PublishedDigestsFedWholeByteByByteAndUnaligned)
{
    struct vector {
        std::string message;
        const char* digest;
    };
    // SHA-1 padding needs one byte and an 8-byte length: 55 bytes still fit one 64-byte block (55
    // + 1 + 8), 56 need a second. 119 is 64 + 55, the same limit one block later.
    const vector vectors[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const vector& v : vectors) {
        SCOPED_TRACE(std::to_string(v.message.size()) + " bytes");
        EXPECT_EQ(v.digest, sha1Whole(v.message));
        EXPECT_EQ(v.digest, sha1Unaligned(v.message));
        if (v.message.size() < 1000) {
            EXPECT_EQ(v.digest, sha1ByteByByte(v.message));
        }
    }
}

TEST(gsha1Digest, FinalStartsANewMessage)
{
    gsha1Digest sha;
    EXPECT_EQ(20, sha.digestSize());
    uint8_t out[20];
    sha.update(bytesOf("abc"), 3);
    sha.final(out);
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", hex(out, 20));
    // No update since the last final, so this is the digest of the empty message and shows that
    // nothing of "abc" remains.
    sha.final(out);
    EXPECT_EQ("da39a3ee5e6b4b0d3255bfef95601890afd80709", hex(out, 20));
    sha.update(bytesOf("abc"), 3);
    sha.final(out);
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", hex(out, 20));
}

TEST(gcrcDigest, CatalogueCheckValues)
{
    const uint8_t* check = bytesOf("123456789");
    struct crcCase {
        const char* name;
        int kind; // 16, 'C' or 32
        uint32_t initial, finalXor, value;
    };
    const crcCase cases[] = {
        {"CRC-16/ARC", 16, 0, 0, 0xBB3D},
        {"CRC-16/MODBUS", 16, 0xFFFF, 0, 0x4B37},
        {"CRC-16/MAXIM", 16, 0, 0xFFFF, 0x44C2},
        {"CRC-16/CCITT-FALSE", 'C', 0xFFFF, 0, 0x29B1},
        {"CRC-16/XMODEM", 'C', 0, 0, 0x31C3},
        {"CRC-32", 32, 0xFFFFFFFF, 0xFFFFFFFF, 0xCBF43926},
        {"CRC-32/JAMCRC", 32, 0xFFFFFFFF, 0, 0x340BC6D9},
    };
    for (const crcCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds the three digests, and kind picks the one that is used. The 16-bit ones
        // may get 32-bit arguments here.
        gcrc16Digest crc16(c.initial, c.finalXor);
        gcrcCcittDigest ccitt(c.initial, c.finalXor);
        gcrc32Digest crc32(c.initial, c.finalXor);
        gdigest* digest = c.kind == 16   ? static_cast<gdigest*>(&crc16)
                          : c.kind == 32 ? static_cast<gdigest*>(&crc32)
                                         : static_cast<gdigest*>(&ccitt);
        // A 16-bit digest writes two bytes, least significant first. The other two stay 0, so one
        // 32-bit reading serves both sizes.
        uint8_t out[4] = {0, 0, 0, 0};
        // Twice: final starts again from the initial value.
        for (int round = 0; round < 2; ++round) {
            digest->update(check, 4);
            digest->update(check + 4, 5);
            digest->final(out);
            uint32_t got = out[0] | (out[1] << 8) | (uint32_t(out[2]) << 16) | (uint32_t(out[3]) << 24);
            EXPECT_EQ(c.value, got);
        }
        EXPECT_EQ(c.kind == 32 ? 4 : 2, digest->digestSize());
    }
}

TEST(gcrcDigest, EmptyInputAndUpperBitsOfSixteenBitArguments)
{
    // Without input the value is the initial value xor the final one, in the lower 16 bits for the
    // 16-bit kinds: 0x5678 ^ 0x0F0F = 0x5977.
    gcrc16Digest a(0x12345678, 0xFFFF0F0F);
    EXPECT_EQ((0x5678u ^ 0x0F0Fu), a.value());
    gcrcCcittDigest b(0xABCD1D0F, 0xFFFF0000);
    EXPECT_EQ(0x1D0Fu, b.value());
    const uint8_t* check = bytesOf("123456789");
    gcrcCcittDigest c(0xFFFF0000 | 0xFFFF, 0x12340000);
    c.update(check, 9);
    EXPECT_EQ(0x29B1u, c.value());
    gcrc32Digest d(0x01020304, 0x10203040);
    EXPECT_EQ(0x11223344u, d.value());
}

TEST(gsecureBlock, DigestStateIsWipedBeforeItIsFreed)
{
    wipedBlocks.clear();
    gsecureFreeObserver previous = setSecureFreeObserver(recordWipedBlock);
    {
        // The inner scope ends while the observer is still installed, so the destructor's frees
        // are recorded. The 21 bytes do not fill a block and would still be readable in the buffer
        // if it were not wiped.
        gsha1Digest sha;
        sha.update(bytesOf("secret password bytes"), 21); // left waiting in the block buffer
    }
    setSecureFreeObserver(previous);
    ASSERT_EQ(2u, wipedBlocks.size());
    // The sizes are sorted so that the order of freeing does not matter: 20 bytes of state and a
    // 64-byte block.
    std::vector<size_t> sizes{wipedBlocks[0].size(), wipedBlocks[1].size()};
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ((std::vector<size_t>{20, 64}), sizes);
    for (const auto& block : wipedBlocks)
        EXPECT_EQ(std::vector<uint8_t>(block.size(), 0), block);
}
