/*
 * Checks a format that recognises one of two fixed texts in a reply and turns it into the truth
 * value of a script variable. The first test builds one format from its attributes, closes it with
 * kwEND and matches it against several replies, each with a task of its own. The second feeds it
 * values it must refuse, attributes given twice and an end that comes before the variable is
 * named.
 */
#include <gtest/gtest.h>

#include <string>

#include "definition/gkeywordTokens.h"
#include "script/sclVariable.h"
#include "script/testTask.h"
#include "drivers/gbooleanText.h"

namespace {

TEST(gbooleanText, SetsTheTruthVariableFromTheText)
{
    gbooleanText format;
    ASSERT_EQ(setter::accepted, format.setAttribute(kwTRUE, gstr("ON")));
    ASSERT_EQ(setter::accepted, format.setAttribute(kwFALSE, gstr("OFF")));
    ASSERT_EQ(setter::accepted, format.setAttribute(kwVARIABLE, gstr("ETAT%")));
    ASSERT_EQ(setter::complete, format.setAttribute(kwEND, gstr("")));
    struct row {
        const char* name;
        std::string reply;
        // May lie past the end of the reply: with "ON" and position 3 the match must fail,
        // although 2 minus 3 wraps to a huge number in unsigned arithmetic.
        uint32_t position;
        int result;
        int32_t truth; // -1: the variable was not set
        uint32_t after;
    } rows[] = {
        {"the false text", "OFF", 0, 1, 0, 3}, {"a reply that begins with the true text", "ONE", 0, 1, 1, 2},
        {"further in", "x;ON", 2, 1, 1, 4},    {"a text longer than what is left", "xOF", 1, 0, -1, 1},
        {"neither", "NO", 0, 0, -1, 0},        {"a position beyond the reply", "ON", 3, 0, -1, 3},
    };
    for (const row& r : rows) {
        // A new task for each row holds no ETAT% yet, so finding it afterwards proves that this
        // row's match set it, and a null pointer proves that a failed match left it alone.
        testProgram program("");
        testTask task(program);
        uint32_t position = r.position;
        // A match adds one to this count, here 5 to 6, and a failed match leaves it as it was.
        int32_t count = 5;
        EXPECT_EQ(r.result, format.match(task, r.reply.data(), static_cast<uint32_t>(r.reply.size()), position, count)) << r.name;
        EXPECT_EQ(r.after, position) << r.name;
        EXPECT_EQ(r.result ? 6 : 5, count) << r.name;
        sclVariable* v = task.findVariable("ETAT%", 5);
        if (r.truth < 0) {
            EXPECT_EQ(nullptr, v) << r.name;
            continue;
        }
        ASSERT_NE(nullptr, v) << r.name;
        sclValue value;
        v->getValueDirect(value);
        EXPECT_EQ(sclValue::booleanKind, value.kindOf()) << r.name;
        EXPECT_EQ(r.truth, value.truth) << r.name;
    }
}

TEST(gbooleanText, Lines)
{
    struct row {
        const char* name;
        int32_t token;
        const char* value;
        int result;
    } rows[] = {
        {"a text variable", kwVARIABLE, "FLAG$", setter::badValue},
        {"a number variable", kwVARIABLE, "FLAG", setter::badValue},
        {"an empty text", kwTRUE, "\"\"", setter::badValue},
        {"a control character", kwFALSE, "\"A\tB\"", setter::badValue},
        {"two items", kwTRUE, "ON, OUI", setter::badValue},
        {"a keyword of no part", kwFACTOR, "1", setter::unknown},
    };
    for (const row& r : rows) {
        gbooleanText format;
        EXPECT_EQ(r.result, format.setAttribute(r.token, gstr(r.value))) << r.name;
    }
    gbooleanText twice;
    for (int32_t token : {kwTRUE, kwFALSE}) {
        EXPECT_EQ(setter::accepted, twice.setAttribute(token, gstr("A")));
        EXPECT_EQ(setter::givenTwice, twice.setAttribute(token, gstr("B")));
    }
    // The refused end does not close the format: it still takes the missing variable afterwards.
    EXPECT_EQ(setter::incomplete, twice.setAttribute(kwEND, gstr(""))) << "no VARIABLE";
    EXPECT_EQ(setter::accepted, twice.setAttribute(kwVARIABLE, gstr("F%")));
    EXPECT_EQ(setter::givenTwice, twice.setAttribute(kwVARIABLE, gstr("G%")));
}

}
