/*
 * Pins down the byte format of gbyteStream: integers with the high byte first, doubles as texts of
 * 23 characters, and writes gathered into blocks of 512. Most tests write to a memory stream,
 * flush it, compare the raw bytes and read the values back; others set raw bytes by hand to try
 * texts the writer would not produce. A recording stream takes the place of the medium where the
 * cutting into blocks matters. Faults are thrown as fsocketError values and caught by a helper
 * that turns them into results.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/gbyteStream.h"
#include "support/numericLocale.h"

namespace {

// Remembers every hand-over to the medium.
class recordingStream : public gbyteStream {
public:
    void writeRaw(const void* bytes, int32_t count) override
    {
        auto p = static_cast<const unsigned char*>(bytes);
        writes.emplace_back(p, p + count);
    }
    void readRaw(void*, int32_t) override { throw fsocketError::endOfFile; }
    std::vector<std::vector<unsigned char>> writes;
};

// Flushes first, because a block that is not full is still held back by the stream. The length
// comes from size(), since the bytes may contain zeros. Nothing is consumed, so the caller can
// read the same values afterwards.
std::string written(gmemoryStream& stream)
{
    stream.flush();
    return std::string(reinterpret_cast<const char*>(stream.bytes()), stream.size());
}

// Returns 0 when the action throws nothing, which differs from both fault numbers checked below.
// An exception of another type passes through and fails the test.
fsocketError faultOf(auto&& action)
{
    try {
        action();
    } catch (fsocketError e) {
        return e;
    }
    return static_cast<fsocketError>(0);
}

const double infinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(gbyteStream, FaultNumbersAreFixed)
{
    EXPECT_EQ(3, static_cast<int>(fsocketError::badData));
    EXPECT_EQ(13, static_cast<int>(fsocketError::endOfFile));
}

TEST(gbyteStream, IntegersTravelInNetworkOrder)
{
    // Texts that contain zero bytes are given with their length, since a plain literal would end
    // at the first zero. Value and bytes are compared twice over, once for the signed and once for
    // the unsigned write.
    struct {
        int32_t value;
        std::string bytes;
    } cases[] = {
        {0, std::string("\0\0\0\0", 4)},  {1, std::string("\0\0\0\x01", 4)},         {-1, "\xFF\xFF\xFF\xFF"},
        {0x12345678, "\x12\x34\x56\x78"}, {INT32_MIN, std::string("\x80\0\0\0", 4)}, {INT32_MAX, "\x7F\xFF\xFF\xFF"},
    };
    for (const auto& c : cases) {
        gmemoryStream stream;
        stream.writeInt32(c.value);
        stream.writeUInt32(static_cast<uint32_t>(c.value));
        EXPECT_EQ(c.bytes + c.bytes, written(stream)) << c.value;
        EXPECT_EQ(c.value, stream.readInt32());
        uint32_t field = 0;
        stream.readInt32(field);
        EXPECT_EQ(static_cast<uint32_t>(c.value), field);
    }
    gmemoryStream bytes;
    bytes.writeByte(0xAB);
    bytes.flush();
    EXPECT_EQ(0xAB, bytes.readByte());
}

TEST(gbyteStream, DoublesAre23CharacterTexts)
{
    // The width is fixed: sign, one digit, point, 15 digits, then e, its sign and three digits
    // make 1 + 1 + 1 + 15 + 5 = 23.
    struct {
        double value;
        const char* text;
        double back; // what reads back, 0 for the value itself (16 digits are not always enough)
    } cases[] = {
        {1.0, "+1.000000000000000e+000", 0},
        {-0.5, "-5.000000000000000e-001", 0},
        {0.0, "+0.000000000000000e+000", 0},
        {123.456, "+1.234560000000000e+002", 0},
        {0.1, "+1.000000000000000e-001", 0},
        {1e300, "+1.000000000000000e+300", 0},
        {-2.5e-300, "-2.500000000000000e-300", 0},
        {5e-324, "+4.940656458412465e-324", 0},
        {150.0, "+1.500000000000000e+002", 0},
        // Rounded up past the largest double by its last digit, the text still means it.
        {DBL_MAX, "+1.797693134862316e+308", 0},
        {-DBL_MAX, "-1.797693134862316e+308", 0},
        {1.0 / 3.0, "+3.333333333333333e-001", 0.3333333333333333},
    };
    for (const auto& c : cases) {
        gmemoryStream stream;
        stream.writeDouble(c.value);
        std::string text = written(stream);
        EXPECT_EQ(std::string(c.text), text) << c.value;
        EXPECT_EQ(c.back != 0 ? c.back : c.value, stream.readDouble()) << c.text;
    }
}

TEST(gbyteStream, TextsBeyondTheLargestDoubleByMoreThanRoundingAreInfinite)
{
    // A text stands for the range of half a unit of its last digit to either side. If that range
    // reaches down to DBL_MAX, about 1.79769313486231571e308, the value is DBL_MAX, otherwise
    // infinity. So ...316 starts at ...3155 and holds it, while ...317 starts at ...3165 and lies
    // above; 1.81 starts at 1.805 and does too.
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"+1.797693134862316e+308", DBL_MAX},   {"+1.7976931348623158e308", DBL_MAX},   {"-1.79769313486232e+308 ", -DBL_MAX},
        {"+1.797693134862317e+308", infinity},  {"+1.80e+308              ", DBL_MAX}, // 1.795 .. 1.805 holds it
        {"+1.81e+308              ", infinity}, {"+1.0e+309               ", infinity}, {"-9.999999999999999e+999", -infinity},
    };
    for (const auto& c : cases) {
        gmemoryStream stream;
        std::string text = c.text;
        text.resize(23, ' ');
        stream.setBytes(text.data(), 23);
        EXPECT_EQ(c.value, stream.readDouble()) << c.text;
    }
}

TEST(gbyteStream, InfinityDependsOnThePeersVersion)
{
    // 17 characters, five blanks and a zero byte make 23. The explicit length keeps that zero in
    // the string.
    const std::string positive("positive infinity     \0", 23);
    const std::string negative("negative infinity     \0", 23);
    // 600 is the first version that gets the infinity texts; below it the largest double goes out
    // with the same sign. Finite values do not depend on the version, as the 510 row shows.
    struct {
        int32_t version;
        double value;
        std::string text;
    } cases[] = {
        {600, infinity, positive},
        {601, -infinity, negative},
        {599, infinity, "+1.797693134862316e+308"},
        {599, -infinity, "-1.797693134862316e+308"},
        // A version that no handshake can give is treated as an old peer's.
        {-1, infinity, "+1.797693134862316e+308"},
        {510, 2.0, "+2.000000000000000e+000"},
        // The wire has no "not a number": it goes as positive infinity.
        {600, std::nan(""), positive},
        {599, -std::nan(""), "+1.797693134862316e+308"},
    };
    for (const auto& c : cases) {
        gmemoryStream stream;
        stream.version = c.version;
        stream.writeDouble(c.value);
        EXPECT_EQ(c.text, written(stream)) << c.version << " " << c.value;
    }
    gmemoryStream stream;
    stream.setBytes((positive + negative).data(), 46);
    EXPECT_EQ(infinity, stream.readDouble());
    EXPECT_EQ(-infinity, stream.readDouble());
}

TEST(gbyteStream, DoubleTextsReadAsFarAsTheyAreNumbers)
{
    struct {
        std::string text;
        double value;
    } cases[] = {
        {"42" + std::string(21, ' '), 42},
        {" +2.5e+000            ", 2.5},
        {std::string("2.5\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 23), 2.5},
        {"+1.0e+000xyz           ", 1},
        // Not the infinity text (a blank where its zero byte stands): no number at all.
        {"positive infinity      ", 0},
        {std::string(23, ' '), 0},
        {std::string(23, '\0'), 0},
        {"abc                    ", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        text.resize(23, ' ');
        gmemoryStream stream;
        stream.setBytes(text.data(), text.size());
        EXPECT_EQ(c.value, stream.readDouble()) << c.text;
        // The whole field is consumed however little of it was a number, so the next value starts
        // at the right place.
        EXPECT_EQ(23u, stream.readPosition());
    }
}

TEST(gbyteStream, ShortReadsAreEndOfFile)
{
    gmemoryStream stream;
    stream.setBytes("abc", 3);
    EXPECT_EQ(fsocketError::endOfFile, faultOf([&] { stream.readInt32(); }));
    // A failed read takes nothing: what is there can still be read.
    EXPECT_EQ('a', stream.readByte());
    // Replaces the old content: b and c were still unread, and with them in front the 22 blanks
    // would make 24 bytes, enough for a double.
    stream.setBytes(std::string(22, ' ').data(), 22);
    EXPECT_EQ(fsocketError::endOfFile, faultOf([&] { stream.readDouble(); }));
    stream.setBytes("", 0);
    EXPECT_EQ(fsocketError::endOfFile, faultOf([&] { stream.readByte(); }));
}

TEST(gbyteStream, WritesGatherIn512ByteBlocks)
{
    std::vector<unsigned char> data(1200);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i);

    recordingStream exact;
    exact.writeBytes(data.data(), 511);
    EXPECT_TRUE(exact.writes.empty());
    exact.writeBytes(data.data() + 511, 1);
    ASSERT_EQ(1u, exact.writes.size());
    EXPECT_EQ(std::vector<unsigned char>(data.begin(), data.begin() + 512), exact.writes[0]);
    EXPECT_EQ(0, exact.pending());
    // With nothing pending, flush must not hand an empty block to the medium.
    exact.flush();
    EXPECT_EQ(1u, exact.writes.size());

    recordingStream over;
    over.writeBytes(data.data(), 513);
    ASSERT_EQ(1u, over.writes.size());
    EXPECT_EQ(512u, over.writes[0].size());
    EXPECT_EQ(1, over.pending());
    over.flush();
    ASSERT_EQ(2u, over.writes.size());
    EXPECT_EQ(std::vector<unsigned char>{data[512]}, over.writes[1]);

    recordingStream many;
    many.writeBytes(data.data(), 0);
    many.writeInt32(7);
    many.writeBytes(data.data(), 1200);
    ASSERT_EQ(2u, many.writes.size());
    // The integer and the data make 1204 bytes. Two blocks take 1024 of them and 180 wait for the
    // flush.
    EXPECT_EQ(4 + 1200 - 1024, many.pending());
    many.flush();
    ASSERT_EQ(3u, many.writes.size());
    std::vector<unsigned char> all;
    for (const auto& w : many.writes)
        all.insert(all.end(), w.begin(), w.end());
    std::vector<unsigned char> expected{0, 0, 0, 7};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(expected, all);
}

TEST(gbyteStream, NumbersIgnoreTheUsersLocale)
{
    // With a decimal comma in force, the C library's own formatting would write "1,5", and its
    // parsing would stop at the point and read 1.5 as 1. The scope has to be alive during both the
    // write and the read.
    numericLocaleScope locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    gmemoryStream stream;
    stream.writeDouble(1.5);
    EXPECT_EQ("+1.500000000000000e+000", written(stream));
    EXPECT_EQ(1.5, stream.readDouble());
}
