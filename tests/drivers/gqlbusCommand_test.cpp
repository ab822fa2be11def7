/*
 * Checks bus requests of type COMMAND, which match the parameters of a master's message, run a
 * script program and send its QLBUSREPLY text back as an acknowledgement, or a refusal code
 * instead. A test first defines program P, then builds the request 'X' that calls it, then passes
 * messages to answers() and compares the replies recorded by a port. Refusals are USR for a
 * missing or too low sign-on, PRM with a number for a parameter that does not match, and OPC when
 * the program cannot start or does not answer in time. Programs, sign-on and task bookkeeping are
 * shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/gqlbusCommand.h"
#include "definition/gqlbusRequest.h"
#include "definition/gsignOnState.h"
#include "network/gsignOn.h"
#include "script/sclThreadTask.h"
#include "stationobjects/gprogramDefinition.h"
#include "stationobjects/gprogramTable.h"
#include "support/keywordLines.h"
#include "support/recordingAnswerPort.h"
#include "support/testJournal.h"

namespace {

class gqlbusCommand_ : public ::testing::Test {
protected:
    gqlbusCommand_()
    {
        undefinedReferenceCount = 0;
        sclThreadTask::resetBookkeeping();
    }
    ~gqlbusCommand_() override
    {
        // The tasks end before the station tables are emptied, since the programs they run are
        // defined there. The answer bound is static and one test lowers it to 50 ms, so it is set
        // back here for the tests that follow.
        sclThreadTask::endTasks();
        sclThreadTask::queryQuit(1);
        gqlbusCommand::answerBound = gtimeout(10000);
        resetSignOn();
        emptyStationTables();
    }

    // The program P of those lines, SHOW_ALWAYS as given.
    static void program(std::initializer_list<const char*> code, const char* showAlways = nullptr)
    {
        // The request names its program as P, so this runs before command() in each test.
        gprogramDefinition* p = programTable.defineElement(gstr("P"), undefinedReferenceCount);
        for (const char* line : code)
            ASSERT_EQ(setter::accepted, p->parseAttribute(kwCODE, gstr(line))) << line;
        if (showAlways) {
            ASSERT_EQ(setter::accepted, p->parseAttribute(kwSHOW_ALWAYS, gstr(showAlways)));
        }
        ASSERT_EQ(setter::complete, p->parseAttribute(kwEND, gstr("")));
    }

    // A COMMAND 'X' with those fixed texts and parameter lines, calling P.
    void command(const char* prefixes, const keywordLines& parameterLines)
    {
        // The order matters: the opcode and fixed texts belong to the request, and after TYPE the
        // lines go to the command. That is why END comes twice: the first closes the command and
        // is merely accepted, the second completes the request.
        keywordLines lines = {{kwOPCODE, "X"}};
        if (prefixes)
            lines.push_back({kwPARAMETERS, prefixes});
        lines.push_back({kwTYPE, "COMMAND"});
        lines.insert(lines.end(), parameterLines.begin(), parameterLines.end());
        lines.push_back({kwPROGRAM, "P"});
        lines.push_back({kwEND, ""});
        for (const auto& l : lines)
            ASSERT_EQ(setter::accepted, request.parseAttribute(l.first, gstr(l.second.c_str()))) << l.second;
        ASSERT_EQ(setter::complete, request.parseAttribute(kwEND, gstr("")));
    }

    // The replies to the message, matched and answered as the bus port does.
    std::vector<std::string> answers(const char* message, recordingAnswerPort& on)
    {
        gstr text(message);
        // Matching starts behind the opcode, which is the single letter at position 0.
        uint32_t position = 1;
        EXPECT_EQ(1, request.matchPrefix(text, position)) << message;
        request.answer(on, text, position);
        std::vector<std::string> texts;
        // Collects what the port has recorded since it was made, not just the reply to this
        // message: a port used twice returns both replies.
        for (const auto& r : on.replies.sent())
            texts.push_back((r.kind == sclQlbusReplyChannel::acknowledgement ? "ACK " : "NAK ") +
                            std::string(1, static_cast<char>(r.valueByte)) + " " + r.text);
        return texts;
    }

    gqlbusRequest request;
    recordingAnswerPort port{"/dev/ttyS9", userLevelOperator};
};

using replies = std::vector<std::string>;

} // namespace

TEST_F(gqlbusCommand_, ParametersReachTheProgram)
{
    program({"10 QLBUSREPLY T$ + \":\" + STR$(N)"});
    command("AB, C", {{kwPARAMETER, "STRING"},
                      {kwPATTERN, "\"[A-Z][A-Z][A-Z]\""},
                      {kwVARIABLE, "T$"},
                      {kwEND, ""},
                      {kwPARAMETER, "NUMBER"},
                      {kwVARIABLE, "N"},
                      {kwFORMAT, "16"},
                      {kwEND, ""}});
    // The program has no SHOW_ALWAYS, so without this sign-on at operator level the answer would
    // be USR.
    ASSERT_TRUE(signOnSerialBus(gstr("Pupitre"), port.record));
    // Behind the opcode X and the fixed texts AB and C, the pattern takes the three capitals MOT,
    // and 1F read in base 16 is 1 * 16 + 15 = 31.
    EXPECT_EQ(replies{"ACK X MOT:31"}, answers("XABCMOT1F", port));
}

TEST_F(gqlbusCommand_, RefusalsNameTheParameter)
{
    program({"10 QLBUSREPLY \"OK\""}, "YES");
    // The fixed texts count as parameters 1 to 3, so the two STRINGS items are numbers 4 and 5:
    // "XABCDOF" fails in the first with PRM04, "XABCDONOF" in the second with PRM05. Bytes left
    // over after the last item have no number and give PRM##.
    command("AB, C, D", {{kwPARAMETER, "STRINGS"},
                         {kwVARIABLE, "M"},
                         {kwSTRING, "1, ON"},
                         {kwEND, ""},
                         {kwPARAMETER, "STRINGS"},
                         {kwVARIABLE, "M"},
                         {kwSTRING, "1, ON"},
                         {kwEND, ""}});
    const struct {
        const char* name;
        const char* message;
        const char* reply;
    } rows[] = {
        {"both read", "XABCDONON", "ACK X OK"},
        {"the second item after three texts", "XABCDONOF", "NAK X PRM05"},
        {"the first one", "XABCDOF", "NAK X PRM04"},
        {"one byte more than the items read", "XABCDONON!", "NAK X PRM##"},
    };
    for (const auto& r : rows) {
        // A port of its own for each row, or the replies of the rows before would be returned as
        // well.
        recordingAnswerPort fresh;
        EXPECT_EQ(replies{r.reply}, answers(r.message, fresh)) << r.name;
    }
}

TEST_F(gqlbusCommand_, OnlyTheControlLevelOfThisPortRunsAProgram)
{
    program({"10 QLBUSREPLY \"OK\""});
    command(nullptr, {});
    recordingAnswerPort low("/dev/ttyS8", userLevelNone);
    recordingAnswerPort other("/dev/ttyS7", userLevelAdministrator);
    EXPECT_EQ(replies{"NAK X USR"}, answers("X", port)) << "nobody signed on";
    ASSERT_TRUE(signOnSerialBus(gstr("Bas"), low.record));
    EXPECT_EQ(replies{"NAK X USR"}, answers("X", low)) << "below the control level";
    ASSERT_TRUE(signOnSerialBus(gstr("Autre"), other.record));
    // This port was already refused once above, and its record still holds that reply.
    const replies twice = {"NAK X USR", "NAK X USR"};
    EXPECT_EQ(twice, answers("X", port)) << "signed on through another port";
    EXPECT_EQ(replies{"ACK X OK"}, answers("X", other));
}

TEST_F(gqlbusCommand_, ShowAlwaysNeedsNoSignOn)
{
    program({"10 QLBUSREPLY \"OK\""}, "YES");
    command(nullptr, {});
    EXPECT_EQ(replies{"ACK X OK"}, answers("X", port));
}

TEST_F(gqlbusCommand_, NoTaskMayStart)
{
    program({"10 QLBUSREPLY \"OK\""}, "YES");
    command(nullptr, {});
    // Once the tasks are ended no new one may start, so the request answers OPC by itself.
    // SHOW_ALWAYS keeps the sign-on check from refusing first.
    sclThreadTask::endTasks();
    EXPECT_EQ(replies{"NAK X OPC"}, answers("X", port));
}

TEST_F(gqlbusCommand_, AProgramThatDoesNotAnswerInTimeGetsOpc)
{
    testJournal journal;
    program({"\"10 DELAY 30, W%\"", "20 QLBUSREPLY \"TARD\""}, "YES");
    command(nullptr, {});
    // The journal line names the request by this name, not by its opcode.
    request.name = "ORDRE";
    gqlbusCommand::answerBound = gtimeout(50);
    EXPECT_EQ(replies{"NAK X OPC"}, answers("X", port));
    const std::string why =
        " - Requête ORDRE du bus série\u00a0: son programme n'a pas répondu en 50\u00a0ms, «\u00a0OPC\u00a0» envoyé";
    const std::vector<std::string> lines = journal.lines();
    ASSERT_FALSE(lines.empty());
    // Compares the end of the last line only, because other text stands before it. The minimum
    // keeps the start inside a line shorter than the expected text, which then fails the
    // comparison instead of throwing.
    EXPECT_EQ(why, lines.back().substr(lines.back().size() - std::min(why.size(), lines.back().size())));
    EXPECT_EQ('R', lines.back()[0]) << "a fault";
    // The program, woken and ended, never reaches the master after its "OPC".
    sclThreadTask::endTasks();
    ASSERT_TRUE(sclThreadTask::runningTaskCount().waitForZero(gtimeout(10000)));
    // Still the one OPC: a late QLBUSREPLY must not add a second reply to a message already
    // answered.
    EXPECT_EQ(1u, port.replies.sent().size());
}
