/*
 * Passes bytes through chains of streams: a queue stores them in linked nodes, and a filter owns
 * an output stream into which it pushes its results. The Base64 decoder is such a filter,
 * collecting four 6-bit values before it writes up to three bytes. Closing a filter is what
 * flushes an incomplete last group. Readers take the bytes from the queue's head while writers
 * fill its tail.
 */
#include "base/gbyteQueue.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t transferChunk = 256;
constexpr uint32_t defaultNodeSize = 256;

// The 6-bit value of a Base64 character, -1 for every other byte.
int base64Value(uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
}

uint32_t gbyteTransform::transferTo(gbyteTransform& target, uint32_t limit)
{
    gsecureBlock<uint8_t> chunk(transferChunk);
    uint32_t moved = 0;
    // A limit of 600 is moved as 256, 256 and 88 bytes; a source that runs dry ends the loop
    // early, so the result can be below the limit.
    while (moved < limit) {
        uint32_t n = get(chunk.data, std::min(transferChunk, limit - moved));
        if (n == 0)
            break;
        target.put(chunk.data, n);
        moved += n;
    }
    return moved;
}

uint32_t gbyteTransform::transferAllTo(gbyteTransform& target)
{
    gsecureBlock<uint8_t> chunk(transferChunk);
    uint32_t moved = 0;
    for (;;) {
        uint32_t n = get(chunk.data, transferChunk);
        if (n == 0)
            break;
        target.put(chunk.data, n);
        moved += n;
    }
    return moved;
}

// Only filters have an attached stream; a plain stream keeps what it is given for no one.
void gbyteTransform::detach(std::unique_ptr<gbyteTransform>) {}
void gbyteTransform::attach(std::unique_ptr<gbyteTransform>) {}

// A size of 0 is raised to 1, because a node without room would always count as full and put would
// append nodes forever.
gbyteQueue::gbyteQueue(uint32_t nodeSize)
    : nodeSize(nodeSize > 0 ? nodeSize : 1), head(std::make_unique<gbyteQueueNode>(this->nodeSize)), tail(head.get())
{}

// Unlinks the chain node by node: a long chain would otherwise be freed by recursion.
gbyteQueue::~gbyteQueue()
{
    while (head)
        head = std::move(head->next);
}

void gbyteQueue::appendNode()
{
    tail->next = std::make_unique<gbyteQueueNode>(nodeSize);
    tail = tail->next.get();
}

uint32_t gbyteQueue::available()
{
    uint32_t total = 0;
    for (const gbyteQueueNode* node = head.get(); node; node = node->next.get())
        total += node->writePosition - node->readPosition;
    return total;
}

void gbyteQueue::putByte(uint8_t byte)
{
    if (tail->writePosition == tail->size())
        appendNode();
    tail->buffer.data[tail->writePosition++] = byte;
}

void gbyteQueue::put(const uint8_t* bytes, uint32_t count)
{
    while (count > 0) {
        if (tail->writePosition == tail->size())
            appendNode();
        uint32_t n = std::min(count, tail->size() - tail->writePosition);
        std::memcpy(tail->buffer.data + tail->writePosition, bytes, n);
        tail->writePosition += n;
        bytes += n;
        count -= n;
    }
}

// Frees the nodes at the head that were filled and read to the end, keeping one node.
void gbyteQueue::dropReadNodes()
{
    // A partly filled node never qualifies, since its read position stops at its write position,
    // below the size. When the last node is used up, a fresh one replaces it and tail must follow,
    // or it would point at freed memory.
    while (head->readPosition == head->size()) {
        if (head->next) {
            head = std::move(head->next);
        } else {
            head = std::make_unique<gbyteQueueNode>(nodeSize);
            tail = head.get();
        }
    }
}

int gbyteQueue::getByte(uint8_t& out)
{
    // Looking at the head alone is enough: nodes are appended only behind a full one, and full
    // nodes are dropped once read, so a head with nothing unread is also the tail.
    if (head->readPosition == head->writePosition)
        return 0;
    out = head->buffer.data[head->readPosition++];
    dropReadNodes();
    return 1;
}

int gbyteQueue::peekByte(uint8_t& out)
{
    if (head->readPosition == head->writePosition)
        return 0;
    out = head->buffer.data[head->readPosition];
    return 1;
}

uint32_t gbyteQueue::get(uint8_t* out, uint32_t count)
{
    uint32_t taken = 0;
    for (gbyteQueueNode* node = head.get(); node && taken < count; node = node->next.get()) {
        // With nodes of 4 bytes holding 10, a request for 6 takes 4 from the first node and 2 from
        // the second. The first is freed only after the loop, which still needs its link.
        uint32_t n = std::min(node->writePosition - node->readPosition, count - taken);
        std::memcpy(out + taken, node->buffer.data + node->readPosition, n);
        node->readPosition += n;
        taken += n;
    }
    dropReadNodes();
    return taken;
}

int32_t gbyteQueue::nodeCount() const
{
    int32_t n = 0;
    for (const gbyteQueueNode* node = head.get(); node; node = node->next.get())
        ++n;
    return n;
}

gbyteFilter::gbyteFilter(std::unique_ptr<gbyteTransform> output)
    : output(output ? std::move(output) : std::make_unique<gbyteQueue>(defaultNodeSize))
{}

void gbyteFilter::close()
{
    // The leftover input has to reach the output before the output is closed.
    inputFinished();
    output->close();
}

void gbyteFilter::detach(std::unique_ptr<gbyteTransform> newOutput)
{
    if (!newOutput)
        newOutput = std::make_unique<gbyteQueue>(defaultNodeSize);
    // Closing first lets the old output flush what it holds, so that the transfer picks it up too.
    // This filter's own unfinished input is not flushed and continues into the new output.
    output->close();
    output->transferAllTo(*newOutput);
    output = std::move(newOutput);
}

void gbyteFilter::attach(std::unique_ptr<gbyteTransform> newOutput)
{
    // An attachable output passes the new stream further down, so it lands at the end of the
    // chain.
    if (output->isAttachable())
        output->attach(std::move(newOutput));
    else
        detach(std::move(newOutput));
}

gbase64Decoder::~gbase64Decoder()
{
    secureWipe(pending, sizeof pending);
    pendingCount = 0;
}

void gbase64Decoder::putByte(uint8_t character)
{
    int v = base64Value(character);
    // Line breaks, blanks and "=" padding are skipped without ending the group.
    if (v < 0)
        return;
    pending[pendingCount++] = static_cast<uint8_t>(v);
    if (pendingCount == 4)
        emit();
}

void gbase64Decoder::put(const uint8_t* text, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        putByte(text[i]);
}

void gbase64Decoder::inputFinished()
{
    if (pendingCount == 0)
        return;
    // Zeros fill the missing values, while pendingCount keeps the real number so that emit knows
    // how many bytes to write.
    for (int32_t i = pendingCount; i < 4; ++i)
        pending[i] = 0;
    emit();
}

// One group of pending values: one byte, and a second and a third when the group had the
// values for them.
void gbase64Decoder::emit()
{
    // For "TWFu" the values 19, 22, 5 and 46 give 77, 97 and 110, "Man"; the casts cut off the
    // bits already written with the byte before.
    output->putByte(static_cast<uint8_t>((pending[0] << 2) | (pending[1] >> 4)));
    if (pendingCount > 2)
        output->putByte(static_cast<uint8_t>((pending[1] << 4) | (pending[2] >> 2)));
    if (pendingCount > 3)
        output->putByte(static_cast<uint8_t>((pending[2] << 6) | pending[3]));
    pendingCount = 0;
    secureWipe(pending, sizeof pending);
}
