/*
 * Computes SHA-1 and three table-driven CRCs over messages that arrive in pieces, and wipes memory
 * before it is freed. SHA-1 input passes through the shared block collector, which hands over 64
 * bytes at a time and keeps the remainder waiting; the CRCs need no block and carry one register
 * from call to call. In each digest, update may run many times before final, which writes the
 * result and restores the starting state, so one object serves successive messages.
 */
#include "base/gdigest.h"

#include <array>
#include <atomic>
#include <cstring>

namespace {
// Atomic because the observer may be replaced while another thread is freeing a block.
std::atomic<gsecureFreeObserver> freeObserver{nullptr};

// Entry i is the register after byte i has been shifted out at the low end, one bit per step. With
// 0xA001, index 128 takes seven plain shifts to reach 1, and the eighth step yields 0xA001 itself.
constexpr std::array<uint32_t, 256> reflectedTable(uint32_t polynomial)
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ polynomial : c >> 1;
        table[i] = c;
    }
    return table;
}

// The mirror case: the byte starts in bits 8-15 and leaves at the top. Index 1 starts as 0x0100,
// reaches 0x8000 after seven shifts, and the eighth gives 0x10000 ^ 0x1021, masked to 0x1021.
constexpr std::array<uint32_t, 256> forwardTable16(uint32_t polynomial)
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            c = ((c & 0x8000) ? (c << 1) ^ polynomial : c << 1) & 0xFFFF;
        table[i] = c;
    }
    return table;
}

// 0xA001 and 0xEDB88320 are 0x8005 and 0x04C11DB7 with their bits in reverse order, as a register
// that shifts right needs them.
constexpr std::array<uint32_t, 256> crc16Table = reflectedTable(0xA001);
constexpr std::array<uint32_t, 256> crcCcittTable = forwardTable16(0x1021);
constexpr std::array<uint32_t, 256> crc32Table = reflectedTable(0xEDB88320);

// A mistake in a polynomial or in the generator loops stops the build here instead of giving wrong
// checksums.
static_assert(crc32Table[1] == 0x77073096 && crc32Table[255] == 0x2D02EF8D);
static_assert(crc16Table[1] == 0xC0C1 && crcCcittTable[1] == 0x1021);

// One table lookup per byte of a CRC that runs least significant bit first.
uint32_t reflectedCrc(const std::array<uint32_t, 256>& table, uint32_t r, const uint8_t* bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        r = table[(r ^ bytes[i]) & 0xFF] ^ (r >> 8);
    return r;
}

// n must be 1-31: with 0 the right shift would be by 32, which is undefined for a 32-bit value.
uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void writeLittleEndian(uint8_t* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}
}

void secureWipe(void* data, size_t bytes)
{
    // Stores through a volatile pointer count as observable, so they stay even though the memory
    // is freed right after.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i)
        p[i] = 0;
}

gsecureFreeObserver setSecureFreeObserver(gsecureFreeObserver observer) { return freeObserver.exchange(observer); }

void notifySecureFree(const void* data, size_t bytes)
{
    // The pointer is loaded once, so an observer removed between the test and the call cannot turn
    // into a null call.
    if (gsecureFreeObserver observer = freeObserver.load())
        observer(data, bytes);
}

void gblockDigest::update(const uint8_t* bytes, uint32_t count)
{
    // The number of bytes already waiting follows from the bit count, so no separate fill counter
    // has to be kept in step.
    uint32_t index = (bitCount[0] >> 3) & 63;
    // The shift drops the top three bits of count; count >> 29 adds them to the high word below. A
    // sum smaller than what was added means the low word wrapped and carries one.
    uint32_t bits = count << 3;
    bitCount[0] += bits;
    if (bitCount[0] < bits)
        ++bitCount[1];
    bitCount[1] += count >> 29;

    uint8_t* waiting = blockBytes();
    if (count < 64 - index) { // index + count could wrap for a count near 2^32
        // memcpy must not be given a null pointer even for zero bytes, and an empty message may
        // come with one.
        if (count > 0)
            std::memcpy(waiting + index, bytes, count);
        return;
    }
    if (index > 0) {
        // With 60 bytes waiting and 100 new ones, 4 complete the first block, 64 make a second,
        // and 32 stay waiting.
        uint32_t fill = 64 - index;
        std::memcpy(waiting + index, bytes, fill);
        processBlock(waiting);
        bytes += fill;
        count -= fill;
    }
    while (count >= 64) {
        // Aligned input is compressed in place. Other input goes through the block buffer, which
        // is free by now because its waiting bytes have been used.
        if (reinterpret_cast<uintptr_t>(bytes) % 4 == 0) {
            processBlock(bytes);
        } else {
            std::memcpy(waiting, bytes, 64);
            processBlock(waiting);
        }
        bytes += 64;
        count -= 64;
    }
    if (count > 0)
        std::memcpy(waiting, bytes, count);
}

// The state must have its five words before reset fills them, so reset runs in the body, after the
// base is built.
gsha1Digest::gsha1Digest() : gblockDigest(5) { reset(); }

void gsha1Digest::reset()
{
    bitCount[0] = bitCount[1] = 0;
    state.data[0] = 0x67452301;
    state.data[1] = 0xEFCDAB89;
    state.data[2] = 0x98BADCFE;
    state.data[3] = 0x10325476;
    state.data[4] = 0xC3D2E1F0;
}

// Overwrites the block buffer with the expanded message words, so bytes waiting there are gone
// afterwards.
void gsha1Digest::processBlock(const uint8_t* bytes)
{
    // The bytes may be the block buffer itself: each word is read whole before it is stored.
    uint32_t* w = block.data;
    for (int i = 0; i < 16; ++i) {
        const uint8_t* b = bytes + 4 * i;
        // Words are assembled most significant byte first by shifts, which gives the same result
        // on any host byte order.
        uint32_t word = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        w[i] = word;
    }

    uint32_t a = state.data[0], b = state.data[1], c = state.data[2], d = state.data[3], e = state.data[4];
    auto round = [&](int t, uint32_t f, uint32_t k) {
        // Sixteen slots stand in for eighty words: slot t & 15 still holds the word of step t - 16
        // until it is replaced. Step 16 combines slots 13, 8, 2 and 0.
        if (t >= 16)
            w[t & 15] = rotateLeft(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
        uint32_t temp = rotateLeft(a, 5) + f + e + k + w[t & 15];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    };
    for (int t = 0; t < 20; ++t)
        round(t, (b & c) | (~b & d), 0x5A827999);
    for (int t = 20; t < 40; ++t)
        round(t, b ^ c ^ d, 0x6ED9EBA1);
    for (int t = 40; t < 60; ++t)
        round(t, (b & c) | (b & d) | (c & d), 0x8F1BBCDC);
    for (int t = 60; t < 80; ++t)
        round(t, b ^ c ^ d, 0xCA62C1D6);

    // Adding to the previous state, not replacing it, chains each block to those before it.
    state.data[0] += a;
    state.data[1] += b;
    state.data[2] += c;
    state.data[3] += d;
    state.data[4] += e;
}

// Pads with 0x80 and zeros up to the length field. With 55 bytes waiting, everything fits in one
// block; with 56, the 0x80 lands on the length's place and a second block is needed.
void gsha1Digest::final(uint8_t* out)
{
    uint8_t* bytes = blockBytes();
    uint32_t index = (bitCount[0] >> 3) & 63;
    bytes[index] = 0x80;
    if (index + 1 > 56) {
        // No room left for the length: it goes into one more block.
        std::memset(bytes + index + 1, 0, 63 - index);
        processBlock(bytes);
        // The compression left message words in the buffer, so the first 56 bytes must be cleared
        // again.
        std::memset(bytes, 0, 56);
    } else {
        std::memset(bytes + index + 1, 0, 55 - index);
    }
    // The 64-bit bit count, most significant byte first, ends the last block.
    for (int i = 0; i < 4; ++i) {
        bytes[56 + i] = static_cast<uint8_t>(bitCount[1] >> (24 - 8 * i));
        bytes[60 + i] = static_cast<uint8_t>(bitCount[0] >> (24 - 8 * i));
    }
    processBlock(bytes);
    for (int i = 0; i < 5; ++i) {
        uint32_t word = state.data[i];
        out[4 * i] = static_cast<uint8_t>(word >> 24);
        out[4 * i + 1] = static_cast<uint8_t>(word >> 16);
        out[4 * i + 2] = static_cast<uint8_t>(word >> 8);
        out[4 * i + 3] = static_cast<uint8_t>(word);
    }
    reset();
}

gcrc16Digest::gcrc16Digest(uint32_t initial, uint32_t finalXor)
    : initialValue(initial & 0xFFFF), finalXorValue(finalXor & 0xFFFF), crc(initial & 0xFFFF)
{}

void gcrc16Digest::update(const uint8_t* bytes, uint32_t count) { crc = reflectedCrc(crc16Table, crc, bytes, count); }

void gcrc16Digest::final(uint8_t* out)
{
    // The value must be taken before the register goes back to its start.
    writeLittleEndian(out, value(), 2);
    crc = initialValue;
}

gcrcCcittDigest::gcrcCcittDigest(uint32_t initial, uint32_t finalXor)
    : initialValue(initial & 0xFFFF), finalXorValue(finalXor & 0xFFFF), crc(initial & 0xFFFF)
{}

void gcrcCcittDigest::update(const uint8_t* bytes, uint32_t count)
{
    uint32_t r = crc;
    // The register's high byte selects the entry; the mask discards what the left shift pushes
    // above bit 15.
    for (uint32_t i = 0; i < count; ++i)
        r = (crcCcittTable[((r >> 8) ^ bytes[i]) & 0xFF] ^ (r << 8)) & 0xFFFF;
    crc = r;
}

void gcrcCcittDigest::final(uint8_t* out)
{
    writeLittleEndian(out, value(), 2);
    crc = initialValue;
}

gcrc32Digest::gcrc32Digest(uint32_t initial, uint32_t finalXor) : initialValue(initial), finalXorValue(finalXor), crc(initial) {}

void gcrc32Digest::update(const uint8_t* bytes, uint32_t count) { crc = reflectedCrc(crc32Table, crc, bytes, count); }

void gcrc32Digest::final(uint8_t* out)
{
    writeLittleEndian(out, value(), 4);
    crc = initialValue;
}
