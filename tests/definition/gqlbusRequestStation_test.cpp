/*
 * Reads station files through the real reader and checks what arrives in the request table: one
 * whole station whose query is then answered from its registers, and short texts that must stop at
 * a known line. Each text is written to a temporary file and passed to readStationFile, which
 * returns a result code; lastStationReadFault tells the line. The station model is global, so it
 * has to be destroyed between readings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "drivers/gqlbusCommand.h"
#include "definition/gqlbusRequest.h"
#include "definition/gqlbusRequestTable.h"
#include "registers/gregister.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "drivers/gbusDataAnswer.h"
#include "support/recordingAnswerPort.h"
#include "support/tempdir.h"

namespace {

class requestStation : public ::testing::Test {
protected:
    // Runs even when a failed ASSERT has left the test body early, so a model half read does not
    // stay behind for the next test.
    ~requestStation() override { destroyStationModel(); }

    int read(const std::string& text) { return readStationFile(gstr(dir.write("station.stn", text).c_str())); }

    tempDir dir;
};

std::string fixture(const char* name)
{
    return (std::filesystem::path(MORVIK_SOURCE_DIR) / "tests" / "definition" / "stations" / name).string();
}

} // namespace

TEST_F(requestStation, EveryItemAndParameterKindReadsWhole)
{
    ASSERT_EQ(stationResult::opened, readStationFile(gstr(fixture("serialBus.stn").c_str()))) << lastStationReadFault().line;
    gqlbusRequest* query = requestTable.findElement(gstr("Lecture"));
    ASSERT_NE(nullptr, query);
    EXPECT_EQ('L', query->opcode);
    ASSERT_EQ(2, query->prefixTexts.count);
    // The cast gives null for another class, so the assertion checks that TYPE created the right
    // kind as well as that there is one.
    auto* data = dynamic_cast<gbusDataAnswer*>(query->type.get());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(8, data->items.count);
    gqlbusRequest* command = requestTable.findElement(gstr("Reglage"));
    ASSERT_NE(nullptr, command);
    auto* run = dynamic_cast<gqlbusCommand*>(command->type.get());
    ASSERT_NE(nullptr, run);
    EXPECT_EQ(5, run->parameters.count);
    EXPECT_NE(nullptr, run->call.program);
    EXPECT_EQ(1, run->call.arguments.count);

    // The query answers from the registers as they stand: the level and the message in error
    // (the level's error text, the message's empty one), the counter at 0, the pump running.
    gregister* pump = gregisterTable.findElement(gstr("Pompe"));
    // The test sets error and state by hand, as a driver would after a good reading.
    pump->error = 0;
    pump->state = 1;
    gregisterTable.findElement(gstr("Vanne"))->error = 0;
    gregister* counter = gregisterTable.findElement(gstr("Compteur"));
    counter->error = 0;
    counter->getDigitalSupplement()->value = 0;
    recordingAnswerPort port;
    gstr message("LETAT");
    // Position 0 holds the opcode L, so matching begins at 1. matchPrefix moves position past the
    // request's fixed texts, and answer has to get the moved value.
    uint32_t position = 1;
    ASSERT_EQ(1, query->matchPrefix(message, position));
    query->answer(port, message, position);
    // An ASSERT, because the next line indexes the first reply.
    ASSERT_EQ(1u, port.replies.sent().size());
    EXPECT_EQ("<??????C0000ZEROTMARCHE", port.replies.sent()[0].text);
}

TEST_F(requestStation, BadLinesStopTheFile)
{
    const struct {
        const char* what;
        const char* text;
        int result;
        int32_t line;
    } rows[] = {
        {"the user functions' opcode", "REQUEST Q\nOPCODE U\n", stationResult::badValue, 2},
        {"the acknowledge opcode", "REQUEST Q\nOPCODE A\n", stationResult::badValue, 2},
        {"a two-character opcode", "REQUEST Q\nOPCODE AB\n", stationResult::badValue, 2},
        {"an opcode twice", "REQUEST Q\nOPCODE B\nOPCODE C\n", stationResult::givenTwice, 3},
        {"a non-printable fixed text", "REQUEST Q\nPARAMETERS \"\\x02\"\n", stationResult::badValue, 2},
        {"another type", "REQUEST Q\nTYPE NUMBER\n", stationResult::badValue, 2},
        {"a second TYPE", "REQUEST Q\nOPCODE B\nTYPE QUERY\nDATA FIXED STRING\nSTRING x\nEND\nEND\nTYPE COMMAND\n",
         stationResult::givenTwice, 8},
        {"a DATA word that is no item", "REQUEST Q\nOPCODE B\nTYPE QUERY\nDATA NUMBER\n", stationResult::badValue, 4},
        {"a PARAMETER word that is no parameter", "REQUEST Q\nOPCODE B\nTYPE COMMAND\nPARAMETER ANALOG NUMBER\n",
         stationResult::badValue, 4},
        {"a request without opcode", "REQUEST Q\nTYPE QUERY\nDATA FIXED STRING\nSTRING x\nEND\nEND\nEND\n",
         stationResult::incomplete, 7},
        {"a command without program", "REQUEST Q\nOPCODE B\nTYPE COMMAND\nEND\n", stationResult::incomplete, 4},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.result, read(r.text)) << r.what;
        EXPECT_EQ(r.line, lastStationReadFault().line) << r.what;
        // Most rows name their request Q, so what one row leaves behind must be gone before the
        // next file is read.
        EXPECT_TRUE(destroyStationModel()) << r.what;
    }
}
