#pragma once
// The buffered byte stream of the computer link and the station cache file. Writes gather
// in a 512-byte buffer. Reads take the bytes that the medium already holds in its window (a
// file's or a socket's read-ahead, a memory stream's bytes) without a call, and go to the
// medium only when it holds too few. `version` is the peer's protocol version and decides the
// format of versioned records.
//
// A stream that reads through another (gthroughStream: the image's bounds, its digest) borrows
// that stream's window and reads it in place, and gives back where it stopped before the other
// is read again: the bytes that follow what it read stay for the other's next reader.
#include <cstdint>
#include <cstddef>
#include <cstring>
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
    // Reads exactly count bytes or throws. A medium with a window takes from it first.
    virtual void readRaw(void* buffer, int32_t count) = 0;
    // Waits until the window holds a byte at least (it may hold more); false for a medium
    // without a window, or at its end.
    virtual bool fillWindow() { return false; }
    // True when a read would find a byte already there (a peer's answer that came with what
    // was read before it); false when it would wait, or cannot tell.
    virtual bool inputWaiting() { return false; }
    // Every flush ends a message: a medium that sends whole messages takes it here.
    virtual void messageEnded() {}

    // A field that leaves room in the buffer is copied there without a call: a record is
    // written field by field, most of a byte or four.
    void writeBytes(const void* bytes, int32_t n)
    {
        if (n > 0 && n < bufferSize - count) {
            std::memcpy(buffer + count, bytes, static_cast<size_t>(n));
            count += n;
            return;
        }
        writeThroughBuffer(bytes, n);
    }
    void flush();
    int32_t pending() const { return count; }

    void writeByte(uint8_t value) { writeBytes(&value, 1); }
    uint8_t readByte()
    {
        if (windowNext != windowEnd)
            return *windowNext++;
        return readByteFromMedium();
    }
    // readRaw, without a call while the window holds the bytes.
    void readBytes(void* buffer, int32_t count)
    {
        if (count > 0 && windowEnd - windowNext >= count) {
            std::memcpy(buffer, windowNext, static_cast<size_t>(count));
            windowNext += count;
            return;
        }
        readRaw(buffer, count);
    }
    // A yes/no byte of a record: anything but 0 or 1 is a malformed record (fsocketError::badData).
    uint8_t readFlag();
    void writeInt32(int32_t value) { writeUInt32(static_cast<uint32_t>(value)); }
    void writeUInt32(uint32_t value)
    {
        const unsigned char b[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
        writeBytes(b, 4);
    }
    int32_t readInt32() { return static_cast<int32_t>(readUInt32()); }
    void readInt32(int32_t& out) { out = readInt32(); }
    void readInt32(uint32_t& out) { out = readUInt32(); }
    uint32_t readUInt32()
    {
        unsigned char b[4];
        readBytes(b, 4);
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    }
    void writeDouble(double value);
    double readDouble();

    // The bytes the window holds unread, taken by a stream that reads through this one: this
    // one's window is empty until they are given back (giveBackWindow, with where the reader
    // stopped), before anything else reads this stream.
    struct window {
        const unsigned char* next;
        const unsigned char* end;
    };
    window lendWindow()
    {
        const window lent{windowNext, windowEnd};
        windowNext = windowEnd;
        return lent;
    }
    void giveBackWindow(window rest)
    {
        windowNext = rest.next;
        windowEnd = rest.end;
    }

protected:
    // The unread bytes of the medium's window; a medium with one keeps them here, reads past
    // them in its readRaw and refills them in fillWindow.
    const unsigned char* windowNext = nullptr;
    const unsigned char* windowEnd = nullptr;

    // Takes what the window holds, up to count bytes: the count taken.
    int32_t takeFromWindow(unsigned char* buffer, int32_t count)
    {
        const int32_t k = windowEnd - windowNext < count ? static_cast<int32_t>(windowEnd - windowNext) : count;
        if (k > 0) {
            std::memcpy(buffer, windowNext, static_cast<size_t>(k));
            windowNext += k;
        }
        return k;
    }

private:
    unsigned char* buffer;
    int32_t count = 0;

    // writeBytes past the buffer's room: it fills, goes to the medium, and takes the rest.
    void writeThroughBuffer(const void* bytes, int32_t n);
    uint8_t readByteFromMedium();
};

// A stream over memory: what is written can be read back, its unread bytes being the window.
// Used for images built in memory and by tests; a read past the end throws
// fsocketError::endOfFile.
class gmemoryStream : public gbyteStream {
public:
    void writeRaw(const void* bytes, int32_t count) override;
    void readRaw(void* buffer, int32_t count) override;
    bool fillWindow() override { return windowNext != windowEnd; }
    bool inputWaiting() override { return windowNext != windowEnd; }
    const unsigned char* bytes() const { return store.data(); }
    size_t size() const { return store.size(); }
    size_t readPosition() const { return windowNext ? static_cast<size_t>(windowNext - store.data()) : 0; }
    void setBytes(const void* bytes, size_t n);

private:
    std::vector<unsigned char> store;
};
