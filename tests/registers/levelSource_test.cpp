/*
 * Feeds replies to analog registers that take their value from a SOURCE LEVEL block, and checks
 * the value, status and error that come out. A register is defined from block text, its response
 * is fetched by the three names of the RESPONSE line, and a reply given to that response passes
 * through key, number decoding, factor and offset into the calibrated values. A reply without a
 * usable number puts the register in error and leaves the last value in place. The decoder is also
 * called directly on raw bytes, and the block's keywords are judged by the answer to the last
 * line.
 */
#include <gtest/gtest.h>

#include <string>

#include "registerFixture.h"
#include "drivers/gportTable.h"
#include "drivers/gtextDevice.h"
#include "drivers/jserialPort.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterLevelSource.h"
#include "drivers/gdriverResponse.h"
#include "support/deviceReplies.h"

namespace {
using levelSource = registerTest;
} // namespace

TEST_F(levelSource, ScaledNumberOfADecimalField)
{
    gregister* reg = nullptr;
    ASSERT_EQ(setter::complete,
              define(analogRegisterType, "NIVEAU",
                     "SOURCE LEVEL\nTYPE DECIMAL\nKEY \"N=\"\nFACTOR 2\nVALUE_OFFSET -1\nRESPONSE NORD, POMPE, N\nEND\nEND\n",
                     &reg));
    gregisterAnalogSupplement& a = *reg->getAnalogSupplement();
    gdriverResponse& r = response("NORD", "POMPE", "N");
    reply(r, "N=12.5");
    EXPECT_EQ(0, reg->error);
    // The factor comes before the offset: 12.5 * 2 - 1 = 24, while the other order would give 23.
    EXPECT_DOUBLE_EQ(24.0, a.calibrated.at(0));
    EXPECT_EQ(0, a.statuses.at(0));

    for (const char* bad : {"X=12.5", "N=", "N=abc", "N=  "}) {
        // Cleared before each bad reply, since the error left by the previous one would otherwise
        // hide a reply that was wrongly accepted.
        reg->setError(registerError::cleared, registerNews::quiet);
        reply(r, bad);
        EXPECT_EQ(1, reg->error) << bad;
        EXPECT_DOUBLE_EQ(24.0, a.calibrated.at(0)) << bad << ": the value stays";
    }
    reply(r, "N=  3e1;");
    EXPECT_EQ(0, reg->error) << "blanks first and a byte after the number";
    // The exponent counts as part of the number: 3e1 is 30, and 30 * 2 - 1 = 59.
    EXPECT_DOUBLE_EQ(59.0, a.calibrated.at(0));
}

TEST_F(levelSource, AutomaticallyUnmaskedRegisterStaysInErrorUntilTheNextReply)
{
    gregister* reg = nullptr;
    ASSERT_EQ(setter::complete,
              define(analogRegisterType, "L", "SOURCE LEVEL\nTYPE DECIMAL\nRESPONSE NORD, POMPE, N\nEND\nEND\n", &reg));
    gdriverResponse& r = response("NORD", "POMPE", "N");
    reply(r, "40");
    ASSERT_EQ(0, reg->error);
    auto* source = dynamic_cast<gregisterLevelSource*>(reg->getAnalogSupplement()->source.get());
    ASSERT_NE(nullptr, source);
    // Activity 1 masks the register automatically and activity 0 lifts the mask again, which
    // leaves the register in error although 40 was valid before.
    source->setResponseActivity(1);
    EXPECT_EQ(1, reg->autoMasked);
    source->setResponseActivity(0);
    EXPECT_EQ(1, reg->error) << "the value from before the mask is stale";
    reply(r, "40");
    EXPECT_EQ(0, reg->error) << "the same value clears the error";
    r.finishCommands(); // no reply at all
    EXPECT_EQ(1, reg->error);
}

TEST_F(levelSource, IntegerKindsKeepTheirSign)
{
    struct decodeCase {
        const char* name;
        int32_t type;
        // A string with an explicit length can hold a zero byte: 00 80 with the last byte high is
        // 0x8000, and as a signed number 32768 - 65536 = -32768.
        std::string bytes;
        bool ok;
        double value;
    } cases[] = {
        {"signed byte", gnumericField::signedByte, "\xFE", true, -2},
        {"unsigned byte", gnumericField::byte, "\xFE", true, 254},
        {"signed, last byte high", gnumericField::signedBigEndian, std::string("\x00\x80", 2), true, -32768},
        {"hex text", gnumericField::hex, " 1F", true, 31},
        {"decimal with a sign", gnumericField::decimal, "-0.25", true, -0.25},
        {"decimal beyond the doubles", gnumericField::decimal, "1e400", false, 0},
        {"BCD nibble no digit", gnumericField::bcd, "\x1A", false, 0},
    };
    for (const decodeCase& c : cases) {
        double v = 0;
        EXPECT_EQ(c.ok, gregisterLevelSource::decodeNumber(c.type, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), v))
            << c.name;
        // For bytes that are refused only the answer counts; what the decoder leaves in v is not
        // checked.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(c.value, v) << c.name;
        }
    }
}

TEST_F(levelSource, Keywords)
{
    struct blockCase {
        const char* name;
        const char* lines;
        int expected; // the answer to the last line
    } cases[] = {
        {"without TYPE", "SOURCE LEVEL\nRESPONSE N, P, R\nEND\n", setter::incomplete},
        {"without RESPONSE", "SOURCE LEVEL\nTYPE DECIMAL\nEND\n", setter::incomplete},
        {"FACTOR beyond the doubles", "SOURCE LEVEL\nFACTOR 1e400\n", setter::badValue},
        {"FACTOR not a number", "SOURCE LEVEL\nFACTOR deux\n", setter::badValue},
        {"VALUE_OFFSET twice", "SOURCE LEVEL\nVALUE_OFFSET 1\nVALUE_OFFSET 2\n", setter::givenTwice},
    };
    for (const blockCase& c : cases) {
        EXPECT_EQ(c.expected, define(analogRegisterType, "A", c.lines)) << c.name;
        // Emptied after each case because the next one defines a register A again, and a left-over
        // A would change its answers.
        emptyStationTables();
    }
    gregister* reg = nullptr;
    ASSERT_EQ(setter::complete, define(analogRegisterType, "A", "SOURCE LEVEL\nTYPE BYTE\nRESPONSE N, P, R\nEND\nEND\n", &reg));
    auto* source = dynamic_cast<gregisterLevelSource*>(reg->getAnalogSupplement()->source.get());
    ASSERT_NE(nullptr, source);
    // Without FACTOR and VALUE_OFFSET the number passes unchanged: n * 1 + 0.
    EXPECT_EQ(1.0, source->factor);
    EXPECT_EQ(0.0, source->valueOffset);
    EXPECT_EQ(1, reg->getAnalogSupplement()->sourceNeedsRefresh());
}
