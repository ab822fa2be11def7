#pragma once
// A small push/pull byte-stream framework: bytes are put into a stream and read back out
// of it. A filter transforms what is put into it and passes the result to the stream
// attached to it; reading a filter reads that stream. Buffers are wiped before they are
// freed, like the digest state.
#include <cstdint>
#include <memory>

#include "base/gdigest.h"

class gbyteTransform {
public:
    virtual ~gbyteTransform() = default;

    // Bytes that can be read now.
    virtual uint32_t available() = 0;
    // Moves up to limit bytes into target, 256 at a time; returns how many moved.
    virtual uint32_t transferTo(gbyteTransform& target, uint32_t limit);
    // Moves everything that can be read into target; returns how many moved.
    virtual uint32_t transferAllTo(gbyteTransform& target);
    virtual bool isAttachable() { return false; }
    // Filters only: replace or extend the attached stream, which the filter then owns. A
    // stream that is not a filter has nothing to attach and drops what it is given.
    virtual void detach(std::unique_ptr<gbyteTransform> newOutput);
    virtual void attach(std::unique_ptr<gbyteTransform> newOutput);
    // The input is complete.
    virtual void close() { inputFinished(); }
    virtual void put(const uint8_t* bytes, uint32_t count) = 0;
    virtual void putByte(uint8_t byte) = 0;
    virtual void inputFinished() {}
    // Reads up to count bytes; returns how many were read (0 when none are available).
    virtual uint32_t get(uint8_t* out, uint32_t count) = 0;
    // 1 with the next byte, 0 when none is available.
    virtual int getByte(uint8_t& out) = 0;
    virtual int peekByte(uint8_t& out) = 0;
};

// One buffer of a queue's chain. Every node but the last is full.
struct gbyteQueueNode {
    explicit gbyteQueueNode(uint32_t size) : buffer(static_cast<int32_t>(size)) {}

    std::unique_ptr<gbyteQueueNode> next;
    gsecureBlock<uint8_t> buffer;
    uint32_t readPosition = 0;
    uint32_t writePosition = 0;

    uint32_t size() const { return static_cast<uint32_t>(buffer.count); }
};

// A first-in first-out byte buffer that grows in nodes of a fixed size; it never runs out
// of room. It always has at least one node.
class gbyteQueue : public gbyteTransform {
public:
    explicit gbyteQueue(uint32_t nodeSize);
    ~gbyteQueue() override;
    gbyteQueue(const gbyteQueue&) = delete;
    gbyteQueue& operator=(const gbyteQueue&) = delete;

    uint32_t available() override;
    void close() override {}
    void put(const uint8_t* bytes, uint32_t count) override;
    void putByte(uint8_t byte) override;
    uint32_t get(uint8_t* out, uint32_t count) override;
    int getByte(uint8_t& out) override;
    int peekByte(uint8_t& out) override;

    // The number of nodes in the chain.
    int32_t nodeCount() const;

private:
    void appendNode();
    void dropReadNodes();

    uint32_t nodeSize;
    std::unique_ptr<gbyteQueueNode> head;
    gbyteQueueNode* tail; // the last node of head's chain
};

// The base of filters: it owns the stream its output goes to (a queue of 256-byte nodes
// unless it is given one), and reads are answered from that stream.
class gbyteFilter : public gbyteTransform {
public:
    explicit gbyteFilter(std::unique_ptr<gbyteTransform> output);
    ~gbyteFilter() override = default;
    gbyteFilter(const gbyteFilter&) = delete;
    gbyteFilter& operator=(const gbyteFilter&) = delete;

    uint32_t available() override { return output->available(); }
    uint32_t get(uint8_t* out, uint32_t count) override { return output->get(out, count); }
    int getByte(uint8_t& out) override { return output->getByte(out); }
    int peekByte(uint8_t& out) override { return output->peekByte(out); }
    bool isAttachable() override { return true; }
    void close() override;
    // Closes the attached stream, moves its bytes into newOutput (a fresh queue when null),
    // drops it and attaches newOutput.
    void detach(std::unique_ptr<gbyteTransform> newOutput) override;
    // Puts newOutput at the end of the chain of filters.
    void attach(std::unique_ptr<gbyteTransform> newOutput) override;

    gbyteTransform* attached() const { return output.get(); }

protected:
    std::unique_ptr<gbyteTransform> output;
};

// Decodes Base64 text (RFC 4648 alphabet). Every byte outside the alphabet is skipped,
// "=" included, so padding never ends the decoding; an incomplete group is decoded when
// the input is closed.
class gbase64Decoder : public gbyteFilter {
public:
    explicit gbase64Decoder(std::unique_ptr<gbyteTransform> output = nullptr) : gbyteFilter(std::move(output)) {}
    ~gbase64Decoder() override;

    void put(const uint8_t* text, uint32_t count) override;
    void putByte(uint8_t character) override;
    void inputFinished() override;

private:
    void emit();

    int32_t pendingCount = 0;
    uint8_t pending[4] = {0, 0, 0, 0};
};
