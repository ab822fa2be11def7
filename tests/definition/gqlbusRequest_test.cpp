/*
 * Tests gqlbusRequest without a station file: its keyword lines, the matching of its fixed texts
 * against a message, and the refusal text for a bad parameter. A TYPE line creates the object held
 * in request.type and also makes it openChild, so the lines after it go to that object until its
 * END. Tests that call setAttribute directly pass by this routing and reset openChild themselves.
 */
#include <gtest/gtest.h>

#include <string>

#include "definition/gkeywordTokens.h"
#include "definition/gqlbusAnswerPort.h"
#include "drivers/gqlbusCommand.h"
#include "definition/gqlbusRequest.h"
#include "drivers/gbusDataAnswer.h"
#include "support/keywordLines.h"

namespace {

// Goes through the PARAMETERS line instead of filling the list, so the texts are split and
// unquoted as in a station file. A refused list is reported, but the test goes on.
gqlbusRequest& withPrefixes(gqlbusRequest& request, const char* list)
{
    EXPECT_EQ(setter::accepted, request.setAttribute(kwPARAMETERS, gstr(list))) << list;
    return request;
}

}

TEST(gqlbusRequest, KeywordLines)
{
    // Several OPCODE rows expect accepted although a repeated OPCODE on one request answers
    // givenTwice, so the rows must not share a request.
    const keywordAnswer rows[] = {
        {"a letter as opcode", kwOPCODE, "B", setter::accepted},
        {"a quoted blank as opcode", kwOPCODE, "\" \"", setter::accepted},
        {"the user functions' opcode", kwOPCODE, "U", setter::badValue},
        {"the acknowledge opcode", kwOPCODE, "A", setter::badValue},
        {"two characters", kwOPCODE, "BC", setter::badValue},
        {"a control character", kwOPCODE, "\"\\x07\"", setter::badValue},
        {"an opcode and more", kwOPCODE, "B, C", setter::badValue},
        {"texts", kwPARAMETERS, "AB, C", setter::accepted},
        {"an empty text among them", kwPARAMETERS, "AB, \"\", C", setter::accepted},
        {"a non-printable text", kwPARAMETERS, "AB, \"\\x01\"", setter::badValue},
        {"a command", kwTYPE, "COMMAND", setter::accepted},
        {"a query", kwTYPE, "QUERY", setter::accepted},
        {"another keyword", kwTYPE, "STRING", setter::badValue},
        {"a word that is no keyword", kwTYPE, "ORDRE", setter::badValue},
        {"two words", kwTYPE, "COMMAND, QUERY", setter::badValue},
    };
    expectAnswers<gqlbusRequest>(rows);
}

TEST(gqlbusRequest, EachKeywordOnce)
{
    const struct {
        const char* name;
        int32_t token;
        const char* value;
    } rows[] = {
        {"OPCODE", kwOPCODE, "B"},
        {"PARAMETERS", kwPARAMETERS, "X"},
        {"TYPE", kwTYPE, "QUERY"},
    };
    for (const auto& r : rows) {
        gqlbusRequest request;
        ASSERT_EQ(setter::accepted, request.setAttribute(r.token, gstr(r.value))) << r.name;
        // Puts the request back to where it stands after the END of its type; for the other two
        // keywords this changes nothing.
        request.openChild = nullptr;
        EXPECT_EQ(setter::givenTwice, request.setAttribute(r.token, gstr(r.value))) << r.name;
    }
    // The second TYPE keeps the first object, whose lines were read.
    gqlbusRequest request;
    request.setAttribute(kwTYPE, gstr("COMMAND"));
    // Comparing the address shows that the refused QUERY neither replaced nor rebuilt the COMMAND
    // object.
    gqlbusRequestType* first = request.type.get();
    request.openChild = nullptr;
    EXPECT_EQ(setter::givenTwice, request.setAttribute(kwTYPE, gstr("QUERY")));
    EXPECT_EQ(first, request.type.get());
}

TEST(gqlbusRequest, TheTypeTakesItsLinesUpToItsEnd)
{
    gqlbusRequest request;
    EXPECT_EQ(setter::accepted, feed(request, {{kwOPCODE, "Q"}, {kwTYPE, "QUERY"}}));
    EXPECT_EQ(request.type.get(), request.openChild);
    EXPECT_NE(nullptr, dynamic_cast<gbusDataAnswer*>(request.type.get()));
    // A query without DATA is incomplete at its END, and the request stays with it.
    EXPECT_EQ(setter::incomplete, request.parseAttribute(kwEND, gstr("")));

    gqlbusRequest incomplete;
    // Here the opcode is there and the type is missing; the next request has it the other way
    // round.
    EXPECT_EQ(setter::incomplete, feed(incomplete, {{kwOPCODE, "Q"}, {kwEND, ""}}));
    gqlbusRequest noOpcode;
    noOpcode.type = createQlbusRequestType(kwCOMMAND, noOpcode);
    EXPECT_EQ(setter::incomplete, feed(noOpcode, {{kwEND, ""}}));
}

TEST(gqlbusRequest, MatchesItsTextsInOrder)
{
    // On success position is the byte after the last text: "AB, C" on "XABCD" goes from 1 to 3 to
    // 4. On failure the expected value matches the index of the text that failed, counted from 0:
    // with "XABD" AB fits and C meets D, giving 1, while "AB" on "XA" gives 0. After a result of
    // 0, position is therefore no place in the message to go on from.
    const struct {
        const char* name;
        const char* prefixes; // null: no PARAMETERS
        const char* message;
        int result;
        uint32_t position;
    } rows[] = {
        {"both texts, a byte left", "AB, C", "XABCD", 1, 4},     {"both texts, nothing left", "AB, C", "XABC", 1, 4},
        {"the first text fails", "AB, C", "XABD", 0, 1},         {"the second text fails", "AB, CD", "XABC", 0, 1},
        {"the first text is cut short", "AB", "XA", 0, 0},       {"no texts", nullptr, "XABC", 1, 1},
        {"an empty text always matches", "\"\", B", "XB", 1, 2}, {"the case counts", "ab", "XAB", 0, 0},
    };
    for (const auto& r : rows) {
        gqlbusRequest request;
        // Without a PARAMETERS line there is nothing to compare, so the request matches and
        // position stays at 1.
        if (r.prefixes)
            withPrefixes(request, r.prefixes);
        uint32_t position = 1;
        EXPECT_EQ(r.result, request.matchPrefix(gstr(r.message), position)) << r.name;
        EXPECT_EQ(r.position, position) << r.name;
    }
}

TEST(gqlbusRequest, ParameterRefusalsInTwoDigits)
{
    EXPECT_EQ(gstr("PRM03"), parameterRefusal(3));
    // 99 is the highest number two digits can show, so 150 gives the same text and the refusal
    // keeps its length.
    EXPECT_EQ(gstr("PRM99"), parameterRefusal(99));
    EXPECT_EQ(gstr("PRM99"), parameterRefusal(150)) << "capped";
}
