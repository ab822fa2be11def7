#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/gdigest.h"
#include "base/gdigestStream.h"
#include "base/gfileStream.h"
#include "base/gsocketStream.h"
#include "base/gthroughStream.h"
#include "support/loopbackLink.h"
#include "support/tempdir.h"

namespace {

using bytes = std::vector<unsigned char>;

// Keeps what passes through it, and the direct reads announced.
class recordingThrough : public gthroughStream {
public:
    explicit recordingThrough(gbyteStream& source) : gthroughStream(&source) {}
    void writeRaw(const void*, int32_t) override {}

    bytes seen;
    std::vector<int32_t> announced;
    // passed() throws once this many bytes passed (0: never).
    size_t failAfter = 0;

protected:
    void passed(const unsigned char* b, int32_t n) override
    {
        seen.insert(seen.end(), b, b + n);
        if (failAfter != 0 && seen.size() >= failAfter)
            throw fsocketError::badData;
    }
    void ahead(int32_t n) override { announced.push_back(n); }
};

// A medium without a window: every read is a call.
class windowlessStream : public gbyteStream {
public:
    explicit windowlessStream(bytes content) : content(std::move(content)) {}
    void writeRaw(const void*, int32_t) override {}
    void readRaw(void* buffer, int32_t n) override
    {
        if (n <= 0)
            return;
        if (content.size() - at < static_cast<size_t>(n))
            throw fsocketError::endOfFile;
        std::memcpy(buffer, content.data() + at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
    }

private:
    bytes content;
    size_t at = 0;
};

// Bytes that tell their place: a lost, repeated or misplaced one shows.
bytes pattern(size_t n)
{
    bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return b;
}

// The reads of a record: small fields (a byte, a number, five bytes, in turn), one read too
// large for any window, then more single bytes.
struct readPlan {
    const char* name;
    size_t fields;
    size_t large;
    size_t after;

    size_t size() const { return fields / 3 * 10 + (fields % 3 > 0 ? 1 : 0) + (fields % 3 > 1 ? 4 : 0) + large + after; }
};

bytes readBy(gbyteStream& stream, const readPlan& plan)
{
    bytes got;
    for (size_t i = 0; i < plan.fields; ++i) {
        if (i % 3 == 0) {
            got.push_back(stream.readByte());
        } else if (i % 3 == 1) {
            const uint32_t v = stream.readUInt32();
            for (int shift = 24; shift >= 0; shift -= 8)
                got.push_back(static_cast<unsigned char>(v >> shift));
        } else {
            unsigned char five[5];
            stream.readBytes(five, 5);
            got.insert(got.end(), five, five + 5);
        }
    }
    if (plan.large > 0) {
        bytes big(plan.large);
        stream.readRaw(big.data(), static_cast<int32_t>(big.size()));
        got.insert(got.end(), big.begin(), big.end());
    }
    for (size_t i = 0; i < plan.after; ++i)
        got.push_back(stream.readByte());
    return got;
}

// A source of the same bytes, as the station image comes: from memory, from the cache file,
// from a socket, or from a medium without a window.
class source {
public:
    virtual ~source() = default;
    virtual gbyteStream& stream() = 0;
};

class memorySource : public source {
public:
    explicit memorySource(const bytes& content) { memory.setBytes(content.data(), content.size()); }
    gbyteStream& stream() override { return memory; }

private:
    gmemoryStream memory;
};

class fileSource : public source {
public:
    explicit fileSource(const bytes& content)
    {
        const std::string path = dir.write("image", std::string(content.begin(), content.end()));
        EXPECT_TRUE(file.file.open(gfileName(path.c_str()), gfile::modeRead, 1, 0));
    }
    gbyteStream& stream() override { return file; }

private:
    tempDir dir;
    gfileStream file;
};

class socketSource : public source {
public:
    explicit socketSource(const bytes& content)
    {
        server = connectOnLoopback(listener, reader.socket, 0x7F000002, 0x7F000002);
        // From a thread of its own: the bytes are more than the sockets' buffers hold. A test
        // that stops reading closes its end, which ends the writing.
        writer = std::thread([this, content] {
            try {
                server->writeBytes(content.data(), static_cast<int32_t>(content.size()));
                server->flush();
            } catch (fsocketError) {
            }
        });
    }
    ~socketSource() override
    {
        reader.socket.close();
        writer.join();
        server.reset();
    }
    gbyteStream& stream() override { return reader; }

private:
    fsocket listener;
    fsocketStream reader;
    std::unique_ptr<fsocketStream> server;
    std::thread writer;
};

class windowlessSource : public source {
public:
    explicit windowlessSource(const bytes& content) : medium(content) {}
    gbyteStream& stream() override { return medium; }

private:
    windowlessStream medium;
};

const struct {
    const char* name;
    std::function<std::unique_ptr<source>(const bytes&)> make;
} sources[] = {
    {"memory", [](const bytes& b) { return std::make_unique<memorySource>(b); }},
    {"file", [](const bytes& b) { return std::make_unique<fileSource>(b); }},
    {"socket", [](const bytes& b) { return std::make_unique<socketSource>(b); }},
    {"no window", [](const bytes& b) { return std::make_unique<windowlessSource>(b); }},
};

const readPlan plans[] = {
    {"many fields, past several windows", 90000, 0, 0},
    {"a read larger than any window between fields", 90, 300 * 1024, 40},
    {"a large read that starts inside a window", 7, gthroughStream::directBytes, 3},
    {"a read just below the direct ones", 2, gthroughStream::directBytes - 1, 1},
    {"nothing", 0, 0, 0},
};

} // namespace

// A stream read through another (the station image's bounds, its digest) reads the other's
// window in place. It must see every byte once and in order, whatever mix of small fields and
// large reads comes, announce each read it makes past the window before it makes it, and leave
// what follows to the source's next reader: on the link, the next message.
TEST(throughStream, EveryByteReadPassesOnceAndWhatFollowsStaysForTheSource)
{
    const bytes trailer = {24, 25, 26};
    for (const auto& from : sources) {
        for (const readPlan& plan : plans) {
            SCOPED_TRACE(std::string(from.name) + ", " + plan.name);
            bytes content = pattern(plan.size());
            content.insert(content.end(), trailer.begin(), trailer.end());
            std::unique_ptr<source> s = from.make(content);
            bytes got;
            {
                recordingThrough through(s->stream());
                got = readBy(through, plan);
                through.settle();
                EXPECT_EQ(got, through.seen) << "what was read passed, once";
                size_t announced = 0;
                for (int32_t n : through.announced) {
                    announced += static_cast<size_t>(n);
                    if (std::string(from.name) != "no window") {
                        EXPECT_GE(n, gthroughStream::directBytes) << "only a read too large for a window";
                    }
                }
                EXPECT_LE(announced, got.size());
            }
            EXPECT_EQ(bytes(content.begin(), content.end() - 3), got);
            bytes rest(trailer.size());
            s->stream().readBytes(rest.data(), static_cast<int32_t>(rest.size()));
            EXPECT_EQ(trailer, rest) << "the source goes on after what was read";
        }
    }
}

// The image is refused at its bound or at a malformed record by an exception, from what it
// counts or from a reader: the through stream is then given up, unsettled, and the source must
// stay whole, the bytes not read back in it and none twice.
TEST(throughStream, AStreamGivenUpGivesTheBytesNotReadBack)
{
    const bytes content = pattern(600 * 1024);
    for (const auto& from : sources) {
        SCOPED_TRACE(from.name);
        {
            // A reader's exception: what it read is gone, the rest comes next.
            std::unique_ptr<source> s = from.make(content);
            {
                recordingThrough through(s->stream());
                for (int i = 0; i < 1000; ++i)
                    through.readByte();
            }
            EXPECT_EQ(content[1000], s->stream().readByte());
        }
        {
            // An exception from what passed: the bytes that passed are gone, the rest comes next.
            std::unique_ptr<source> s = from.make(content);
            auto through = std::make_unique<recordingThrough>(s->stream());
            through->failAfter = 1000;
            EXPECT_THROW(for (;;) through->readByte(), fsocketError);
            const size_t gone = through->seen.size();
            through.reset();
            if (gone < content.size())
                EXPECT_EQ(content[gone], s->stream().readByte());
            else
                EXPECT_THROW(s->stream().readByte(), fsocketError);
        }
    }
}

// A viewer keeps an image under the digest of what it received, read through the image's
// bounds over the digest over the socket: the digest must be that of the bytes, once settled.
TEST(throughStream, ADigestUnderACountedStreamDigestsTheBytesRead)
{
    const bytes content = pattern(150000);
    uint8_t expected[20], got[20];
    {
        gsha1Digest whole;
        whole.update(content.data(), static_cast<uint32_t>(content.size()));
        whole.final(expected);
    }
    for (const auto& from : sources) {
        SCOPED_TRACE(from.name);
        std::unique_ptr<source> s = from.make(content);
        gsha1Digest sha1;
        gdigestStream digested(sha1, &s->stream());
        {
            recordingThrough counted(digested);
            EXPECT_EQ(content, readBy(counted, {"", content.size() / 10 * 3, 0, 0}));
            counted.settle();
        }
        digested.settle();
        sha1.final(got);
        EXPECT_EQ(0, std::memcmp(expected, got, sizeof got));
    }
}
