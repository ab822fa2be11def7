#pragma once
// The newest bytes received from a device, up to a capacity fixed when the buffer is made: a
// buffer never grows, and when more bytes arrive than fit the oldest are dropped. Script sends
// collect a reply in one, and received driver messages are handed on in one.
#include <cstdint>
#include <memory>

class gbuffer {
public:
    // A capacity of 0 or less holds nothing.
    explicit gbuffer(int32_t capacity);
    gbuffer(const gbuffer&) = delete;
    gbuffer& operator=(const gbuffer&) = delete;

    // Adds the bytes at the end, keeping the newest `capacity` bytes of the old content and the
    // new bytes together.
    void append(const char* bytes, int32_t count);
    // The content becomes the given bytes, or their last `capacity` bytes when more are given.
    void assignTail(const char* bytes, int32_t count);
    // Takes the other's block, capacity and content; the other starts again empty with a block
    // of its capacity, so it can go on collecting without touching what was handed over.
    void takeFrom(gbuffer& other);

    const char* data() const { return block.get(); }
    int32_t capacity() const { return size; }
    int32_t length() const { return used; }

private:
    std::unique_ptr<char[]> block;
    int32_t size;
    int32_t used = 0;
};
