/*
 * Builds script programs from attribute values or ready text, indexes their line numbers and runs
 * them, checking the joined text, the lookup by number and the error a bad line gives. Attributes
 * are set first, because indexing works on the joined text in code and hands out pointers into it.
 * Error offsets count characters from the start of that text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "definition/gkeywordTokens.h"
#include "definition/gparseObject.h"
#include "script/sclError.h"
#include "testTask.h"

namespace {

TEST(sclSource, CodeLinesJoinAndIndexByNumber)
{
    testProgram program(nullptr);
    EXPECT_EQ(setter::accepted, program.setAttribute(kwCODE, gstr("10 A = 1")));
    EXPECT_EQ(setter::accepted, program.setAttribute(kwCODE, gstr("")));
    EXPECT_EQ(setter::accepted, program.setAttribute(kwCODE, gstr("\"20 PRINT A\"")));
    EXPECT_STREQ("10 A = 1\n20 PRINT A", program.code.c_str());

    program.indexLineNumbers();
    ASSERT_NE(nullptr, program.findLine(10));
    ASSERT_NE(nullptr, program.findLine(20));
    // findLine points into the joined text just behind the number and its blank. The string does
    // not end at the newline, so only six characters are compared.
    EXPECT_EQ(0, std::strncmp(program.findLine(10), "A = 1\n", 6));
    EXPECT_STREQ("PRINT A", program.findLine(20));
    EXPECT_EQ(program.findLine(10), program.startPosition);
    EXPECT_EQ(nullptr, program.findLine(30));
}

TEST(sclSource, BadCodeAndLimitValues)
{
    testProgram program(nullptr);
    // A second item after the line is refused rather than cut off.
    EXPECT_EQ(setter::badValue, program.setAttribute(kwCODE, gstr("10 A = 1, B")));
    EXPECT_EQ(setter::badValue, program.setAttribute(kwCODE, gstr("\"10 A")));
    EXPECT_TRUE(program.code.isNull());
    EXPECT_EQ(setter::unknown, program.setAttribute(kwTITLE, gstr("x")));

    // Order matters: the refused values must not count as given, so 12 is still accepted and 13
    // then comes as a second limit.
    struct row {
        const char* value;
        int result;
    } rows[] = {{"0", setter::badValue}, {"-5", setter::badValue}, {"abc", setter::badValue},
                {"", setter::badValue},  {"12", setter::accepted}, {"13", setter::givenTwice}};
    for (const row& r : rows)
        EXPECT_EQ(r.result, program.setAttribute(kwLIMIT, gstr(r.value))) << r.value;
    EXPECT_EQ(12, program.limit);
}

TEST(sclSource, DefaultsAtEndAndEmptyProgramRuns)
{
    testProgram program(nullptr);
    program.setDefaults();
    EXPECT_STREQ("", program.code.c_str());
    EXPECT_EQ(gyesNo::no, program.showAlways);
    testTask task(program);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(-1, task.error());
}

TEST(sclSource, IndexErrorsAtTheirCharactersAndAgainOnTheNextRun)
{
    // The offset marks the offending character: in the duplicate case two lines of 7 characters,
    // newline included, put the second 10 at 14.
    struct row {
        const char* text;
        int32_t error;
        long offset;
    } rows[] = {
        {"5 A=1\n10.5 B=2", sclError::illegalLineNumber, 6},
        {"10 20 A=1", sclError::commandOrAssignmentExpected, 3},
        {"10 A=1\n20 B=2\n10 C=3", sclError::duplicateLineNumber, 14},
        {"99999999999 A=1", sclError::illegalLineNumber, 0},
    };
    for (const row& r : rows) {
        testProgram program(r.text);
        for (int run = 0; run < 2; ++run) {
            testTask task(program);
            EXPECT_EQ(0, task.run()) << r.text;
            EXPECT_EQ(r.error, task.error()) << r.text;
            EXPECT_EQ(r.offset, task.errorOffset()) << r.text;
            EXPECT_EQ(nullptr, program.startPosition);
            EXPECT_EQ(nullptr, program.findLine(10)) << r.text;
        }
    }
}

}
