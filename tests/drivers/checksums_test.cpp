/*
 * Takes commands with check values from station text to bytes and back. The fixture writes the
 * station to a file, reads it into the global model and keeps pointers to two of its commands,
 * which hold only until TearDown destroys that model. Each test composes a command with
 * g2serialTransaction, compares the bytes, then feeds replies to a g2replyMatcher one byte at a
 * time. A reply with a wrong check value is not reported as an error: the matcher just stays
 * pending.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "drivers/g2replyMatcher.h"
#include "drivers/g2serialTransaction.h"
#include "definition/gtypedValue.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "stationobjects/g2command.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2driverTable.h"
#include "stationobjects/gdriver.h"
#include "support/tempdir.h"
#include "support/testJournal.h"

namespace {

// A device that echoes "#", its address and a CRC of both, then ";"; and one that is sent a
// framed text behind its sum and length, and answers "OK" and the length of that, as a driver
// program computes it.
const char* const framerStation = R"(G2DRIVER FRAMER
    PARAMETER ADDRESS, DIGITAL
    PROGRAM LENGTH_CHECK
        CODE RESULT = LEN(BUFFER$)
    END
    CR_TEMPLATE ECHO
        COMMAND_ELEMENT FIXED STRING
            STRING "#"
        END
        COMMAND_ELEMENT DIGITAL NUMBER
            DRIVER_PARAM ADDRESS
            TYPE DECIMAL
            WIDTH 2, RIGHT, 0
        END
        COMMAND_ELEMENT CHECKSUM
            CHECKSUM CRC CCITT, 65535, 0
            SKIP_LAST 1
            TYPE MULTIBYTE_HI-LO
            WIDTH 2
        END
        COMMAND_ELEMENT FIXED STRING
            STRING ";"
        END
        RESPONSE_ELEMENT COMMAND ELEMENT
            COMMAND_ELEMENT 1
        END
        RESPONSE_ELEMENT COMMAND ELEMENT
            COMMAND_ELEMENT 2
        END
        RESPONSE_ELEMENT CHECKSUM
            CHECKSUM CRC CCITT, 65535, 0
            TYPE MULTIBYTE_HI-LO
            WIDTH 2
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN ";"
        END
        BUFFER_SIZE 16
        DELAY 0.1
    END
    CR_TEMPLATE FRAMED
        COMMAND_ELEMENT CHECKSUM
            CHECKSUM SUM
            SKIP_FIRST 1
            TYPE BYTE
            WIDTH 1
        END
        COMMAND_ELEMENT LENGTH
            TYPE BYTE
            WIDTH 1
        END
        COMMAND_ELEMENT FIXED STRING
            STRING "ABC"
        END
        RESPONSE_ELEMENT REGEXP
            PATTERN "OK"
        END
        RESPONSE_ELEMENT CHECKSUM
            CHECKSUM PROCESSOR
            PROGRAM
                PROGRAM LENGTH_CHECK
            END
            TYPE BYTE
            WIDTH 1
        END
        BUFFER_SIZE 8
        DELAY 0.1
    END
    COMMAND ECHO
        CR_TEMPLATE ECHO
    END
    COMMAND FRAMED
        CR_TEMPLATE FRAMED
    END
END
)";

// Reads the station anew for each test. Since env is declared first, it is set up before journal
// and outlives it.
class checksumStation : public ::testing::Test {
protected:
    isolatedEnvironment env;
    testJournal journal;
    g2command* echo = nullptr;
    g2command* framed = nullptr;

    void SetUp() override
    {
        const std::string path = journal.folder().write("framer.stn", framerStation);
        ASSERT_EQ(stationResult::opened, readStationFile(gstr(path.c_str()))) << lastStationReadFault().line;
        gdriver* driver = g2driverTable.findElement(gstr("FRAMER"));
        ASSERT_NE(nullptr, driver);
        echo = driver->commands.findElement(gstr("ECHO"));
        framed = driver->commands.findElement(gstr("FRAMED"));
        ASSERT_NE(nullptr, echo);
        ASSERT_NE(nullptr, framed);
    }
    void TearDown() override
    {
        // The queue is stopped and emptied before the model goes, so that no request is left to
        // touch destroyed objects.
        stopRequestQueue();
        flushRequestQueue();
        destroyStationModel();
        undefinedReferenceCount = 0;
    }

    static std::string sent(const g2serialTransaction& run)
    {
        gstr bytes = joinedFrames(run.command());
        // The length is passed on because the bytes may include a zero, which would end a plain C
        // string.
        return std::string(bytes.c_str(), static_cast<size_t>(bytes.length));
    }

    // An outcome as one character: '0' plus its number.
    static char mark(exchangeOutcome outcome) { return static_cast<char>('0' + static_cast<int32_t>(outcome)); }

    // The matcher's outcome after each byte, as marks.
    static std::string feed(g2replyMatcher& matcher, const std::string& bytes)
    {
        // Without the reset, bytes of the previous reply would still count, and one matcher could
        // not be fed several replies.
        matcher.reset();
        std::string outcomes;
        for (char c : bytes)
            outcomes += mark(matcher.take(c));
        return outcomes;
    }
};

TEST_F(checksumStation, AnEchoOfTheCommandPassesTheSameCheck)
{
    g2driverParameterValueHashtable values;
    gtypedValue address(gtypedValue::digital);
    address.name = "ADDRESS";
    // The DIGITAL NUMBER element sends this as "07": width 2, aligned right and filled with 0.
    address.integer = 7;
    values.setValue(address);
    g2serialTransaction run(*echo, &values, nullptr);
    ASSERT_TRUE(run.composed());
    // The CRC of "#07" is 0x502B.
    ASSERT_EQ(std::string("#07\x50\x2B;"), sent(run));

    g2replyMatcher matcher(run, *echo->commandTemplate, echo->commandTemplate->bufferSize);
    // Five bytes, "#07" and the two of the CRC, leave the reply unfinished; the ";" decides.
    const std::string pending(5, mark(exchangeOutcome::pending));
    EXPECT_EQ(pending + mark(exchangeOutcome::validReply), feed(matcher, sent(run)));
    EXPECT_EQ(pending + pending[0], feed(matcher, "#07\x50\x2C;")) << "one bit of the check value differs";
    EXPECT_EQ(pending + pending[0], feed(matcher, "#07\x2B\x50;")) << "its bytes in the other order";
}

TEST_F(checksumStation, ASumCoversTheLengthAfterItAndAProgramChecksTheReply)
{
    g2serialTransaction run(*framed, nullptr, nullptr);
    // SKIP_FIRST 1 leaves out the sum's own byte, so the sum is 3 + 65 + 66 + 67 = 201, or 0xC9.
    // The literal below is split because A, B and C are hexadecimal digits and would otherwise be
    // read as part of \x03.
    ASSERT_TRUE(run.composed());
    // The length (3) and "ABC" sum to 0xC9: the sum is taken once the length is written.
    EXPECT_EQ(std::string("\xC9\x03"
                          "ABC"),
              sent(run));

    g2replyMatcher matcher(run, *framed->commandTemplate, framed->commandTemplate->bufferSize);
    const std::string pending(2, mark(exchangeOutcome::pending));
    // LENGTH_CHECK sees the bytes before the check byte, "OK", so its result is 2 and a 3 does not
    // match.
    EXPECT_EQ(pending + mark(exchangeOutcome::validReply), feed(matcher, "OK\x02"));
    EXPECT_EQ(pending + pending[0], feed(matcher, "OK\x03"));
}

}
