/*
 * Checks how a driver's error-handling block is read and what it then decides for an error code
 * received in a reply. Three selections, for retry, reinitialise and ignore, each hold nothing, a
 * list of values or DEFAULT; evaluate compares the received code with the lists and falls back on
 * DEFAULT. The number of retries already done comes from the caller and limits the retry answer.
 * The remaining tests cover which combinations of lines a block accepts, and the parser of a
 * single selection.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/gdriver.h"
#include "support/testJournal.h"

namespace {

using line = std::pair<int32_t, const char*>;

// An error-handling block of a driver whose error code FAULT is a number (or, for the text
// cases, the error code TEXT).
class errorHandling : public ::testing::Test {
protected:
    gdriver driver;
    // Refers into driver, so driver has to be declared before it.
    gerrorHandling& block = driver.errorHandling;

    void SetUp() override { undefinedReferenceCount = 0; }
    void TearDown() override { undefinedReferenceCount = 0; }

    // The block opened with the value, its lines and END: the answer to END (or to the first
    // line refused).
    int define(const char* declaration, std::initializer_list<line> lines)
    {
        // The lines go through the driver, which passes them to the block once this one has opened
        // it; that is the way they come from a station too.
        int result = driver.parseAttribute(kwERROR_HANDLING, gstr(declaration));
        for (const line& l : lines) {
            if (result != setter::accepted)
                return result;
            result = driver.parseAttribute(l.first, gstr(l.second));
        }
        if (result != setter::accepted)
            return result;
        // END goes straight to the block, because the driver answers accepted when a child closes
        // and the test wants the block's own complete.
        result = block.parseAttribute(kwEND, gstr(""));
        // The driver has not seen that END and would still take the block for open, so it is
        // closed by hand.
        driver.openChild = nullptr;
        return result;
    }

    // Makes a reply that carries one numeric code and asks the block what to do. The name can
    // differ from FAULT, to stand for a reply without the code that the block is bound to.
    static int decide(const gerrorHandling& h, int32_t retriesDone, uint32_t code, const char* name = "FAULT")
    {
        g2serialTransaction reply;
        reply.setErrorCode(gstr(name), fieldForm::number, code, gstr());
        return h.evaluate(retriesDone, reply, gstr("PUMP"));
    }
};

// With RETRIES 3, code 5 is retried while 0, 1 or 2 retries are done. At 3 the error is ignored
// and journaled, and at 4 it is ignored without another line, so one lasting error does not fill
// the journal.
TEST_F(errorHandling, ARetryableErrorIsRetriedUntilItsRetriesAreUsed)
{
    ASSERT_EQ(setter::complete,
              define("FAULT, NUMERICAL VALUE",
                     {{kwRETRY_ERRORS, "VALUES, 5"}, {kwREINIT_ERRORS, "NONE"}, {kwIGNORE_ERRORS, "DEFAULT"}, {kwRETRIES, "3"}}));
    EXPECT_EQ(0u, block.delay.milliseconds) << "a block that may retry waits 0 ms without DELAY";
    testJournal journal;
    for (int32_t done : {0, 1, 2})
        EXPECT_EQ(gerrorHandling::retry, decide(block, done, 5)) << done;
    // Checked before the limit is reached, so the single line found later must come from the call
    // with 3 retries done.
    EXPECT_TRUE(journal.lines().empty());
    EXPECT_EQ(gerrorHandling::ignore, decide(block, 3, 5));
    EXPECT_EQ(gerrorHandling::ignore, decide(block, 4, 5));
    std::vector<std::string> lines = journal.lines();
    ASSERT_EQ(1u, lines.size()) << "once per series of retries";
    // The start of the journal line is cut off: the text is compared from behind the first " - ",
    // whose three characters the + 3 skips.
    EXPECT_EQ("L'erreur FAULT «\u00a05\u00a0» de PUMP persiste après 3 reprises\u00a0: elle est ignorée",
              lines[0].substr(lines[0].find(" - ") + 3));
    // Code 7 is in no list, so the DEFAULT applies at once. An error ignored this way is not
    // journaled, and the count of lines stays at 1.
    EXPECT_EQ(gerrorHandling::ignore, decide(block, 0, 7)) << "another code goes to the DEFAULT list";
    EXPECT_EQ(1u, journal.lines().size());
}

// Lists are asked first, in the order retry, reinitialise, ignore, and DEFAULT applies only when
// no list holds the code. In the second row 5 is in both the reinitialise and the ignore list
// while retry has DEFAULT: the answer is reinitialise.
TEST_F(errorHandling, SelectionsDecideInTheirOrder)
{
    struct row {
        const char* name;
        const char* retry;
        const char* reinit;
        const char* ignore;
        uint32_t code;
        int action;
    } rows[] = {
        {"a retry list wins over a reinitialise list", "VALUES, 5", "VALUES, 5", "DEFAULT", 5, gerrorHandling::retry},
        {"a reinitialise list wins over an ignore list", "DEFAULT", "VALUES, 5", "VALUES, 5", 5, gerrorHandling::reinitialise},
        {"an ignore list wins over a DEFAULT", "DEFAULT", "NONE", "VALUES, 5", 5, gerrorHandling::ignore},
        {"retry by default", "DEFAULT", "VALUES, 6", "NONE", 5, gerrorHandling::retry},
        {"reinitialise by default", "NONE", "DEFAULT", "VALUES, 6", 5, gerrorHandling::reinitialise},
        {"listed among three", "VALUES, 4, 5, 6", "DEFAULT", "NONE", 6, gerrorHandling::retry},
        {"not among three", "VALUES, 4, 5, 6", "DEFAULT", "NONE", 7, gerrorHandling::reinitialise},
    };
    for (const row& r : rows) {
        gdriver d;
        ASSERT_EQ(setter::accepted, d.parseAttribute(kwERROR_HANDLING, gstr("FAULT, NUMERICAL VALUE"))) << r.name;
        // RETRIES is given in each row, also where nothing selects a retry. END would answer
        // incomplete to that, but the blocks are left open here because only the decision is under
        // test.
        for (line l : {line{kwRETRY_ERRORS, r.retry}, line{kwREINIT_ERRORS, r.reinit}, line{kwIGNORE_ERRORS, r.ignore},
                       line{kwRETRIES, "2"}})
            ASSERT_EQ(setter::accepted, d.parseAttribute(l.first, gstr(l.second))) << r.name << " " << l.second;
        EXPECT_EQ(r.action, decide(d.errorHandling, 0, r.code)) << r.name;
    }

    // Without a received code, or without a bound one, the error is ignored.
    ASSERT_EQ(setter::accepted, driver.parseAttribute(kwERROR_HANDLING, gstr("")));
    ASSERT_EQ(setter::accepted, driver.parseAttribute(kwRETRY_ERRORS, gstr("DEFAULT")));
    EXPECT_EQ(gerrorHandling::ignore, decide(block, 0, 5));
    // Both calls below use the same block and code 5. Under the name FAULT the DEFAULT gives a
    // retry; under OTHER the bound code is missing from the reply, and the error is ignored
    // without DEFAULT being considered.
    gdriver bound;
    ASSERT_EQ(setter::accepted, bound.parseAttribute(kwERROR_HANDLING, gstr("FAULT, NUMERICAL VALUE")));
    ASSERT_EQ(setter::accepted, bound.parseAttribute(kwRETRY_ERRORS, gstr("DEFAULT")));
    ASSERT_EQ(setter::accepted, bound.parseAttribute(kwRETRIES, gstr("2")));
    EXPECT_EQ(gerrorHandling::retry, decide(bound.errorHandling, 0, 5));
    EXPECT_EQ(gerrorHandling::ignore, decide(bound.errorHandling, 0, 5, "OTHER"));
}

// A pattern has to match at the first byte but need not reach the end: "E1 JAM" is taken for E1,
// while " E1" starts with a space and falls to the DEFAULT, ignore. No RETRIES line is needed for
// the block to be complete, as nothing selects a retry.
TEST_F(errorHandling, TextCodesMatchFromTheirFirstByte)
{
    ASSERT_EQ(setter::complete,
              define("TEXT, STRING VALUE",
                     {{kwRETRY_ERRORS, "NONE"}, {kwREINIT_ERRORS, "VALUES, \"E1|E2\""}, {kwIGNORE_ERRORS, "DEFAULT"}}));
    struct row {
        fieldForm form;
        uint32_t number;
        const char* text;
        int action;
    } rows[] = {
        {fieldForm::text, 0, "E2", gerrorHandling::reinitialise},
        {fieldForm::text, 0, "E1 JAM", gerrorHandling::reinitialise},
        {fieldForm::text, 0, " E1", gerrorHandling::ignore},
        {fieldForm::number, 1, "", gerrorHandling::ignore}, // a number is never compared with the pattern
    };
    for (const row& r : rows) {
        g2serialTransaction reply;
        reply.setErrorCode(gstr("TEXT"), r.form, r.number, gstr(r.text));
        EXPECT_EQ(r.action, block.evaluate(0, reply, gstr("PUMP"))) << r.text;
    }
}

// A block is complete when all three selections are given and exactly one of them is DEFAULT.
// RETRIES is required when retry selects something and refused when it does not, and DELAY is
// likewise refused without a retry. Bad values and repeats are answered on their own line, the
// combinations only at END.
TEST_F(errorHandling, CompletenessAndLineAnswers)
{
    // An empty declaration binds no error code, so VALUES has nothing to be compared with and is
    // refused. With a numeric code VALUES takes several numbers; with a text code it takes one
    // pattern, and so "VALUES, A, B" is refused.
    struct row {
        const char* name;
        const char* declaration;
        std::initializer_list<line> lines;
        int result;
    } rows[] = {
        {"ignore by default",
         "",
         {{kwIGNORE_ERRORS, "DEFAULT"}, {kwREINIT_ERRORS, "NONE"}, {kwRETRY_ERRORS, "NONE"}},
         setter::complete},
        {"retries without a retry",
         "",
         {{kwIGNORE_ERRORS, "DEFAULT"}, {kwREINIT_ERRORS, "NONE"}, {kwRETRY_ERRORS, "NONE"}, {kwRETRIES, "3"}},
         setter::incomplete},
        {"a delay without a retry",
         "",
         {{kwIGNORE_ERRORS, "DEFAULT"}, {kwREINIT_ERRORS, "NONE"}, {kwRETRY_ERRORS, "NONE"}, {kwDELAY, "1"}},
         setter::incomplete},
        {"a retry without retries",
         "",
         {{kwIGNORE_ERRORS, "NONE"}, {kwREINIT_ERRORS, "NONE"}, {kwRETRY_ERRORS, "DEFAULT"}},
         setter::incomplete},
        {"two defaults",
         "",
         {{kwIGNORE_ERRORS, "DEFAULT"}, {kwREINIT_ERRORS, "DEFAULT"}, {kwRETRY_ERRORS, "NONE"}},
         setter::incomplete},
        {"no default", "", {{kwIGNORE_ERRORS, "NONE"}, {kwREINIT_ERRORS, "NONE"}, {kwRETRY_ERRORS, "NONE"}}, setter::incomplete},
        {"a selection missing", "", {{kwIGNORE_ERRORS, "DEFAULT"}, {kwREINIT_ERRORS, "NONE"}}, setter::incomplete},
        {"retries 1", "", {{kwRETRIES, "1"}}, setter::badValue},
        {"retries twice", "", {{kwRETRIES, "2"}, {kwRETRIES, "2"}}, setter::givenTwice},
        {"a selection twice", "", {{kwIGNORE_ERRORS, "DEFAULT"}, {kwIGNORE_ERRORS, "DEFAULT"}}, setter::givenTwice},
        {"NONE and more", "", {{kwIGNORE_ERRORS, "NONE, 5"}}, setter::badValue},
        {"values without an error code", "", {{kwIGNORE_ERRORS, "VALUES, 5"}}, setter::badValue},
        {"values without a list", "FAULT, NUMERICAL VALUE", {{kwIGNORE_ERRORS, "VALUES"}}, setter::badValue},
        {"a number that is none", "FAULT, NUMERICAL VALUE", {{kwIGNORE_ERRORS, "VALUES, 5, x"}}, setter::badValue},
        {"a pattern of two items", "TEXT, STRING VALUE", {{kwIGNORE_ERRORS, "VALUES, A, B"}}, setter::badValue},
        {"another word", "", {{kwIGNORE_ERRORS, "ALL"}}, setter::badValue},
    };
    for (const row& r : rows) {
        gdriver d;
        int result = d.parseAttribute(kwERROR_HANDLING, gstr(r.declaration));
        // The first refusal is kept and the remaining lines are skipped, so the result is that of
        // the line that failed.
        for (const line& l : r.lines)
            if (result == setter::accepted)
                result = d.parseAttribute(l.first, gstr(l.second));
        // END is sent only if all lines were accepted, which means that incomplete can come from
        // this call.
        if (result == setter::accepted)
            result = d.errorHandling.parseAttribute(kwEND, gstr(""));
        EXPECT_EQ(r.result, result) << r.name;
    }
}

// The answer is 0 for a refused text, 1 for one read to its end and 2 when something follows a
// complete selection. With 2 the kind is set already, as for "NONE, x", so the caller has to
// decide about the rest; the block answers badValue.
TEST(gerrorValueSelector, ParseAnswers)
{
    struct row {
        const char* text;
        fieldForm codeForm;
        int answer;
        int32_t kind;
    } rows[] = {
        {"NONE", fieldForm::number, 1, gerrorValueSelector::none},
        {"NONE, x", fieldForm::number, 2, gerrorValueSelector::none},
        {"DEFAULT", fieldForm::none, 1, gerrorValueSelector::byDefault},
        {"VALUES", fieldForm::number, 0, gerrorValueSelector::notGiven},
        {"VALUES, 5", fieldForm::none, 0, gerrorValueSelector::notGiven},
        {"VALUES, 1, 2, 3", fieldForm::number, 1, gerrorValueSelector::listed},
        {"VALUES, \"E#\"", fieldForm::text, 1, gerrorValueSelector::listed},
        {"SOME", fieldForm::number, 0, gerrorValueSelector::notGiven},
    };
    for (const row& r : rows) {
        // A fresh selector starts at notGiven, so finding that kind after a refusal shows that
        // parse left it alone, also for "VALUES, 5" when there is no code form to read the 5 by.
        gerrorValueSelector s;
        const char* next = nullptr;
        EXPECT_EQ(r.answer, s.parse(r.text, next, r.codeForm)) << r.text;
        EXPECT_EQ(r.kind, s.kind) << r.text;
    }
}

}
