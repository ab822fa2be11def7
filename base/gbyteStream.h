#pragma once
// The buffered byte stream of the computer link and the station cache file. Writes gather
// in a 512-byte buffer; reads go straight to the medium. `version` is the peer's protocol
// version and decides the format of versioned records.
#include <cstdint>
#include <cstddef>
#include <vector>

#include "base/fsocketError.h"

class gbyteStream {
public:
    static constexpr int32_t bufferSize = 512;
    // This system always writes protocol version 601.
    static constexpr int32_t ownVersion = 601;

    int32_t version = ownVersion;

    gbyteStream();
    virtual ~gbyteStream();
    gbyteStream(const gbyteStream&) = delete;
    gbyteStream& operator=(const gbyteStream&) = delete;

    virtual void writeRaw(const void* bytes, int32_t count) = 0;
    // Reads exactly count bytes or throws.
    virtual void readRaw(void* buffer, int32_t count) = 0;
    // True when a read would find a byte already there (a peer's answer that came with what
    // was read before it); false when it would wait, or cannot tell.
    virtual bool inputWaiting() { return false; }
    // Every flush ends a message: a medium that sends whole messages takes it here.
    virtual void messageEnded() {}

    void writeBytes(const void* bytes, int32_t count);
    void flush();
    int32_t pending() const { return count; }

    void writeByte(uint8_t value) { writeBytes(&value, 1); }
    uint8_t readByte();
    // A yes/no byte of a record: anything but 0 or 1 is a malformed record (fsocketError::badData).
    uint8_t readFlag();
    void writeInt32(int32_t value);
    void writeUInt32(uint32_t value);
    int32_t readInt32();
    void readInt32(int32_t& out) { out = readInt32(); }
    void readInt32(uint32_t& out) { out = readUInt32(); }
    uint32_t readUInt32();
    void writeDouble(double value);
    double readDouble();

private:
    unsigned char* buffer;
    int32_t count = 0;
};

// A stream over memory: what is written can be read back. Used for images built in memory
// and by tests; a read past the end throws fsocketError::endOfFile.
class gmemoryStream : public gbyteStream {
public:
    void writeRaw(const void* bytes, int32_t count) override;
    void readRaw(void* buffer, int32_t count) override;
    bool inputWaiting() override { return position < store.size(); }
    const unsigned char* bytes() const { return store.data(); }
    size_t size() const { return store.size(); }
    size_t readPosition() const { return position; }
    void setBytes(const void* bytes, size_t n);

private:
    std::vector<unsigned char> store;
    size_t position = 0;
};
