/*
 * Checks a queue that keeps bytes in fixed-size nodes, and a base64 decoder that passes its output
 * on to an attached stream. The tests feed a known pattern or text, read it back and compare
 * bytes, counts and node numbers. Ownership and wiping are watched from outside: a queue sets a
 * flag when it is destroyed, and an observer copies the buffers it is given into the shared list
 * wiped, which is cleared before use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gbyteQueue.h"

namespace {
// The i / 256 term tells blocks of 256 apart: i * 7 alone repeats after 256 bytes, so b[256] would
// equal b[0], where it is now 1 against 0. Full nodes of that size read in the wrong order then
// show up.
std::vector<uint8_t> pattern(size_t n)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return b;
}

std::string readAll(gbyteTransform& stream)
{
    std::string s;
    uint8_t b;
    while (stream.getByte(b))
        s += static_cast<char>(b);
    return s;
}

void putText(gbyteTransform& stream, const std::string& text)
{
    stream.put(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

// A queue that says when it is deleted.
class watchedQueue : public gbyteQueue {
public:
    explicit watchedQueue(bool& deleted) : gbyteQueue(16), deleted(deleted) {}
    ~watchedQueue() override { deleted = true; }

private:
    bool& deleted;
};

std::vector<std::vector<uint8_t>> wiped;
void recordWipe(const void* data, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    wiped.emplace_back(p, p + bytes);
}
}

TEST(gbyteQueue, KeepsOrderAcrossNodes)
{
    gbyteQueue queue(256);
    std::vector<uint8_t> data = pattern(600);
    queue.put(data.data(), 300);
    for (size_t i = 300; i < 400; ++i)
        queue.putByte(data[i]);
    queue.put(data.data() + 400, 200);
    EXPECT_EQ(600u, queue.available());
    // 600 bytes fill two nodes of 256 and 88 bytes of a third, however the puts were cut.
    EXPECT_EQ(3, queue.nodeCount());

    uint8_t first = 0;
    EXPECT_EQ(1, queue.peekByte(first));
    EXPECT_EQ(data[0], first);
    EXPECT_EQ(600u, queue.available());

    std::vector<uint8_t> out(700);
    EXPECT_EQ(100u, queue.get(out.data(), 100));
    EXPECT_EQ(500u, queue.available());
    EXPECT_EQ(1, queue.getByte(out[100]));
    EXPECT_EQ(400u, queue.get(out.data() + 101, 400)); // crosses two node ends
    EXPECT_EQ(99u, queue.available());
    // Asks for 199 with 99 left, and the result is what was there. out has 700 bytes so that the
    // whole request would fit behind offset 501.
    EXPECT_EQ(99u, queue.get(out.data() + 501, 199));
    EXPECT_EQ(0, std::memcmp(data.data(), out.data(), 600));

    // Empty now: reads give nothing and one node stays.
    EXPECT_EQ(0u, queue.available());
    EXPECT_EQ(0u, queue.get(out.data(), 10));
    EXPECT_EQ(0, queue.getByte(first));
    EXPECT_EQ(0, queue.peekByte(first));
    EXPECT_EQ(1, queue.nodeCount());

    // A node filled and read to its end by single bytes is let go as well.
    gbyteQueue small(4);
    for (uint8_t b = 0; b < 4; ++b)
        small.putByte(b);
    for (uint8_t b = 0; b < 4; ++b) {
        uint8_t got = 99;
        EXPECT_EQ(1, small.getByte(got));
        EXPECT_EQ(b, got);
    }
    EXPECT_EQ(1, small.nodeCount());
    small.putByte(9);
    EXPECT_EQ(1u, small.available());
}

TEST(gbyteQueue, TransfersMoveBytesInOrder)
{
    gbyteQueue from(64), to(256);
    std::vector<uint8_t> data = pattern(1000);
    from.put(data.data(), 1000);
    EXPECT_EQ(0u, from.transferTo(to, 0));
    EXPECT_EQ(300u, from.transferTo(to, 300));
    EXPECT_EQ(700u, from.transferAllTo(to));
    EXPECT_EQ(0u, from.transferTo(to, 5));
    std::vector<uint8_t> out(1000);
    // out holds just 1000 bytes, so this relies on get writing no more than the queue has.
    EXPECT_EQ(1000u, to.get(out.data(), 2000));
    EXPECT_EQ(data, out);
}

TEST(gbase64Decoder, DecodesAcrossPutsAndSkipsForeignBytes)
{
    struct decodeCase {
        std::vector<std::string> puts;
        std::string beforeClose;
        std::string decoded;
    };
    // Four characters give three bytes at once; a shorter rest waits for close(). In the "Hello,
    // world!" row 16 characters give 12 bytes, and the remaining IQ gives the "!" at the end. A
    // lone T is 010011, filled up to 01001100, which is L.
    const decodeCase cases[] = {
        {{"TWFu"}, "Man", "Man"},
        {{"T", "W", "Fu"}, "Man", "Man"},
        {{"TW\r\n", " F u\t"}, "Man", "Man"},
        {{"SGVsbG8s", "IHdvcmxk\n", "IQ=="}, "Hello, world", "Hello, world!"},
        {{"TWE="}, "", "Ma"},
        {{"T"}, "", "L"}, // six bits and two zero bits
        {{"QUJD=REVG"}, "ABCDEF", "ABCDEF"},
        {{"QU\xc3\x89JD\xff"}, "ABC", "ABC"},
        {{"", "====", "!*"}, "", ""},
    };
    for (const decodeCase& c : cases) {
        gbase64Decoder decoder;
        for (const std::string& piece : c.puts)
            putText(decoder, piece);
        EXPECT_EQ(c.beforeClose.size(), decoder.available());
        EXPECT_EQ(c.beforeClose, readAll(decoder));
        decoder.close();
        EXPECT_EQ(c.decoded.substr(c.beforeClose.size()), readAll(decoder)) << c.puts[0];
    }

    // Character by character gives the same bytes.
    gbase64Decoder byChar;
    for (char ch : std::string("SGVs\nbG8="))
        byChar.putByte(static_cast<uint8_t>(ch));
    byChar.close();
    EXPECT_EQ("Hello", readAll(byChar));
}

TEST(gbyteFilter, DetachAndAttachMoveTheOutput)
{
    bool oldDeleted = false;
    gbase64Decoder decoder(std::make_unique<watchedQueue>(oldDeleted));
    putText(decoder, "QUJD");
    decoder.detach(nullptr); // a fresh queue takes the decoded bytes
    EXPECT_TRUE(oldDeleted);
    EXPECT_EQ("ABC", readAll(decoder));

    // Attaching to a chain of filters puts the new stream at its end.
    auto innerOwned = std::make_unique<gbase64Decoder>();
    gbase64Decoder* inner = innerOwned.get();
    gbase64Decoder outer(std::move(innerOwned));
    putText(outer, "UVVKRA=="); // "QUJD" encoded again
    // The rest "RA" holds the final D, which outer hands on at close. Until then inner has only
    // QUJ, one character short of a group.
    outer.close();
    bool newDeleted = false;
    auto targetOwned = std::make_unique<watchedQueue>(newDeleted);
    watchedQueue* target = targetOwned.get();
    outer.attach(std::move(targetOwned));
    EXPECT_EQ(inner, outer.attached());
    EXPECT_EQ(target, inner->attached());
    EXPECT_EQ("ABC", readAll(outer));
    EXPECT_FALSE(newDeleted);
}

TEST(gbyteQueue, NodeBuffersAreWipedBeforeTheyAreFreed)
{
    wiped.clear();
    gsecureFreeObserver previous = setSecureFreeObserver(recordWipe);
    {
        // The 20 bytes lie as 8, 8 and 4 in three nodes. Reading 10 frees the first, and the end
        // of this block frees the others while the observer is still set.
        gbyteQueue queue(8);
        putText(queue, "twenty bytes of data");
        uint8_t out[10];
        queue.get(out, 10); // frees the first node as it is read
    }
    // Put back before the first ASSERT, which leaves the test when it fails and would keep
    // recordWipe installed for later tests.
    setSecureFreeObserver(previous);
    ASSERT_EQ(3u, wiped.size());
    for (const auto& block : wiped) {
        // The third node held only 4 bytes, yet its whole buffer of 8 must arrive as zeros.
        EXPECT_EQ(8u, block.size());
        EXPECT_EQ(std::vector<uint8_t>(8, 0), block);
    }
}
