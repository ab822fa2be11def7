#pragma once
// Message digests: SHA-1 (station stamps, stored user accounts, signing on over the link)
// and the three table-driven CRCs of driver checksums. Digest state lives in blocks that
// are wiped before they are freed, so no message bytes or chaining values stay in memory.
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Writes zeros that the optimiser may not drop.
void secureWipe(void* data, size_t bytes);

// Called with each zero-on-free block after its wipe, just before it is freed (tests look
// at the bytes). Returns the previous observer; null removes it.
using gsecureFreeObserver = void (*)(const void* data, size_t bytes);
gsecureFreeObserver setSecureFreeObserver(gsecureFreeObserver observer);
void notifySecureFree(const void* data, size_t bytes);

// A fixed-size heap block, zero-filled when made and wiped when destroyed.
template <class objectType>
class gsecureBlock {
    static_assert(std::is_trivially_copyable_v<objectType>, "a secure block holds plain data");

public:
    int32_t count;
    objectType* data;

    explicit gsecureBlock(int32_t count) : count(count), data(new objectType[static_cast<size_t>(count)]()) {}
    gsecureBlock(const gsecureBlock&) = delete;
    gsecureBlock& operator=(const gsecureBlock&) = delete;
    ~gsecureBlock()
    {
        size_t bytes = static_cast<size_t>(count) * sizeof(objectType);
        secureWipe(data, bytes);
        notifySecureFree(data, bytes);
        delete[] data;
    }
};

class gdigest {
public:
    virtual ~gdigest() = default;
    // Adds bytes to the message.
    virtual void update(const uint8_t* bytes, uint32_t count) = 0;
    // Writes the digest of the message (digestSize bytes) and starts a new one.
    virtual void final(uint8_t* out) = 0;
    virtual int32_t digestSize() const = 0;
    // One message in one call.
    void digest(uint8_t* out, const uint8_t* bytes, uint32_t count)
    {
        update(bytes, count);
        final(out);
    }
};

// The common part of digests that consume 64-byte blocks: it collects bytes into whole
// blocks and counts the message's bits.
class gblockDigest : public virtual gdigest {
public:
    void update(const uint8_t* bytes, uint32_t count) override;
    virtual void reset() = 0;
    // Compresses 64 message bytes into the state; the caller's bytes are not changed.
    virtual void processBlock(const uint8_t* bytes) = 0;

protected:
    explicit gblockDigest(int32_t stateWords) : block(16), state(stateWords) {}

    uint8_t* blockBytes() { return reinterpret_cast<uint8_t*>(block.data); }

    int32_t blockSize = 64;
    uint32_t bitCount[2] = {0, 0}; // low word, high word
    gsecureBlock<uint32_t> block;  // waiting bytes, then the words of the block in work
    gsecureBlock<uint32_t> state;
};

// SHA-1 of the Secure Hash Standard (FIPS 180-1, RFC 3174): a 20-byte digest.
class gsha1Digest : public gblockDigest {
public:
    static constexpr int32_t size = 20;

    gsha1Digest();
    void reset() override;
    void processBlock(const uint8_t* bytes) override;
    void final(uint8_t* out) override;
    int32_t digestSize() const override { return size; }
};

// The CRCs take their start value and final XOR value from the caller. final writes the
// register XOR the final value, least significant byte first, and starts again; `value`
// gives the same number without restarting.

// 16-bit CRC of the polynomial 0x8005, reflected (CRC-16/ARC with 0 and 0).
class gcrc16Digest : public gdigest {
public:
    uint32_t initialValue;
    uint32_t finalXorValue;
    uint32_t crc;

    gcrc16Digest(uint32_t initial, uint32_t finalXor);
    void update(const uint8_t* bytes, uint32_t count) override;
    void final(uint8_t* out) override;
    int32_t digestSize() const override { return 2; }
    uint32_t value() const { return (crc ^ finalXorValue) & 0xFFFF; }
};

// 16-bit CRC of the polynomial 0x1021, most significant bit first (CRC-16/CCITT-FALSE with
// 0xFFFF and 0).
class gcrcCcittDigest : public gdigest {
public:
    uint32_t initialValue;
    uint32_t finalXorValue;
    uint32_t crc;

    gcrcCcittDigest(uint32_t initial, uint32_t finalXor);
    void update(const uint8_t* bytes, uint32_t count) override;
    void final(uint8_t* out) override;
    int32_t digestSize() const override { return 2; }
    uint32_t value() const { return (crc ^ finalXorValue) & 0xFFFF; }
};

// 32-bit CRC of the polynomial 0x04C11DB7, reflected (the CRC of zip and Ethernet with
// 0xFFFFFFFF and 0xFFFFFFFF).
class gcrc32Digest : public gdigest {
public:
    uint32_t initialValue;
    uint32_t finalXorValue;
    uint32_t crc;

    gcrc32Digest(uint32_t initial, uint32_t finalXor);
    void update(const uint8_t* bytes, uint32_t count) override;
    void final(uint8_t* out) override;
    int32_t digestSize() const override { return 4; }
    uint32_t value() const { return crc ^ finalXorValue; }
};
