/*
 * Runs small programs through sclProcessorTask, then reads their RESULT variables back with the
 * typed getters and checks when a run is refused or cut short. A testProgram outlives the tasks
 * made from it and carries the enabled flag from one run to the next, which is how an error blocks
 * later runs. Error messages reach scriptedAnswers asynchronously, so answers are queued before
 * the run and the questions are awaited afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/grequest.h"
#include "script/sclProcessorTask.h"
#include "support/scriptedAnswers.h"
#include "support/waitUntil.h"
#include "testTask.h"

namespace {

// Passed as both trigger and buffer where the program reads neither.
const gstr noText;

// The accepted range ends at 4294967295, the largest uint32_t, and 3.0 counts as whole. A
// fraction, a negative number, one past the maximum or a RESULT that was never assigned makes the
// getter answer 0.
TEST(sclProcessorTask, UnsignedResultOnlyForWholeNumbersInRange)
{
    struct row {
        const char* program;
        int ok;
        uint32_t value;
    } rows[] = {
        {"RESULT = 3.0", 1, 3}, {"RESULT = 4294967295", 1, 4294967295u}, {"RESULT = 3.5", 0, 0},
        {"RESULT = -1", 0, 0},  {"RESULT = 4294967296", 0, 0},           {"A = 1", 0, 0},
    };
    for (const row& r : rows) {
        testProgram p(r.program, "P");
        sclProcessorTask task(p, noText, noText);
        // An unusable RESULT is no script error: the run succeeds and only the getter refuses.
        ASSERT_EQ(1, task.run()) << r.program;
        uint32_t value = 0;
        EXPECT_EQ(r.ok, task.getResultUnsigned(value)) << r.program;
        EXPECT_EQ(r.value, value) << r.program;
    }
}

TEST(sclProcessorTask, ValuesCarryTheirGreaterLessBytes)
{
    struct row {
        const char* program;
        int32_t count;
        // Asking for 3 values when 2 exist answers 0, yet the two present are still delivered.
        // GLRESULT without RESULT also fails and leaves its flag at 0.
        int ok;
        double first, second;
        uint8_t flag0, flag1;
    } rows[] = {
        {"RESULT = 12.5\nGLRESULT = -2", 1, 1, 12.5, 0, 255, 0},
        {"RESULT = 12.5", 1, 1, 12.5, 0, 0, 0},
        {"RESULT = 12.5\nGLRESULT = 0.25", 1, 1, 12.5, 0, 1, 0},
        {"RESULT[0] = 1\nRESULT[1] = 2\nGLRESULT[1] = 5", 2, 1, 1, 2, 0, 1},
        {"RESULT[0] = 1\nRESULT[1] = 2", 3, 0, 1, 2, 0, 0},
        {"GLRESULT = 1", 1, 0, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        testProgram p(r.program, "P");
        sclProcessorTask task(p, noText, noText);
        ASSERT_EQ(1, task.run()) << r.program;
        double values[3] = {0, 0, 0};
        uint8_t flags[3] = {0, 0, 0};
        EXPECT_EQ(r.ok, task.getResultValues(r.count, values, flags)) << r.program;
        EXPECT_EQ(r.first, values[0]) << r.program;
        EXPECT_EQ(r.second, values[1]) << r.program;
        EXPECT_EQ(r.flag0, flags[0]) << r.program;
        EXPECT_EQ(r.flag1, flags[1]) << r.program;
    }

    // The suffix is part of the name, so RESULT% and RESULT$ are separate variables, each read by
    // its own getter.
    testProgram p("RESULT% = TRUE%\nRESULT$ = \"ok\"\nMASKRESULT% = TRUE%", "P");
    sclProcessorTask task(p, noText, noText);
    ASSERT_EQ(1, task.run());
    int32_t truth = 0;
    gstr text;
    EXPECT_EQ(1, task.getResultInteger(truth));
    EXPECT_EQ(1, truth);
    EXPECT_EQ(1, task.getResultString(text));
    EXPECT_EQ(gstr("ok"), text);
    EXPECT_EQ(1, task.getMaskResult());
}

TEST(sclProcessorTask, SeesItsBufferAndTrigger)
{
    gstr buffer("AB"), trigger("Niveau");
    // BUFFER counts from 1: position 1 of "AB" is 65, the code of A, and position 3 lies past the
    // end and gives -1.
    testProgram p("A = BUFFER(1)\nB = BUFFER(3)\nC$ = BUFFER$\nD$ = TRIGGER$\nE$ = PRGNAME$", "CALCUL");
    sclProcessorTask task(p, trigger, buffer);
    ASSERT_EQ(1, task.run());
    auto number = [&](const char* name) {
        double x = 0;
        // The pointer is used unchecked, so the program must have assigned the variable; the
        // length 1 restricts this helper to one-letter names without suffix.
        task.findVariable(name, 1)->getNumber(x);
        return x;
    };
    auto text = [&](const char* name) {
        gstr s;
        task.findVariable(name, 2)->getString(s);
        return std::string(s.c_str());
    };
    EXPECT_EQ(65, number("A"));
    EXPECT_EQ(-1, number("B"));
    EXPECT_EQ("AB", text("C$"));
    EXPECT_EQ("Niveau", text("D$"));
    EXPECT_EQ("CALCUL", text("E$"));
}

TEST(sclProcessorTask, AnErringProgramReportsOnceAndNeverRunsAgain)
{
    scriptedAnswers user;
    struct row {
        const char* program;
        int32_t error;
    } rows[] = {{"10 GOTO 10", sclError::instructionLimitExceeded}, {"A = 1 / 0", sclError::divisionByZero}};
    for (const row& r : rows) {
        testProgram p(r.program, "P");
        user.answer(messageAnswer::ok);
        // The user is shared by the rows and its questions add up, so each row counts from here.
        size_t shown = user.questions().size();
        // Each turn makes a new task on the same program. The first errs and clears enabled; the
        // next two must answer 0 without asking anything more.
        for (int run = 0; run < 3; ++run) {
            sclProcessorTask task(p, noText, noText);
            EXPECT_EQ(0, task.run()) << r.program;
        }
        EXPECT_EQ(0, p.enabled.load()) << r.program;
        ASSERT_TRUE(waitUntil([&] { return user.questions().size() == shown + 1; })) << r.program;
        EXPECT_NE(std::string::npos, user.questions().back().text.find(scriptErrorText(r.error).c_str()))
            << user.questions().back().text;
    }
}

TEST(sclProcessorTask, ARunawayStopsAtItsBudget)
{
    scriptedAnswers user;
    struct row {
        int lines;     // of "N = N + 1"
        // Without a limit the budget is 500 turns: 499 lines and the end of the text just fit, 500
        // lines and the end make 501. With 1000, the 601 turns of the last row fit.
        int32_t limit; // LIMIT; 0 for none
        int ok;
        double n;
    } rows[] = {
        {499, 0, 1, 499},
        // The end of the text is a turn of the loop too.
        {500, 0, 0, 500},
        {600, 1000, 1, 600},
    };
    for (const row& r : rows) {
        std::string text;
        for (int i = 0; i < r.lines; ++i)
            text += "N = N + 1\n";
        testProgram p(text.c_str(), "P");
        p.limit = r.limit;
        if (!r.ok)
            user.answer(messageAnswer::ok);
        sclProcessorTask task(p, noText, noText);
        EXPECT_EQ(r.ok, task.run()) << r.lines;
        double n = 0;
        task.findVariable("N", 1)->getNumber(n);
        // In the failing row N is still 500, since the error comes only at the end of the text,
        // after the last line has run.
        EXPECT_EQ(r.n, n) << r.lines;
        EXPECT_EQ(r.ok, p.enabled.load()) << r.lines;
    }
    // Only the 500-line row errs, so one question is due for the whole table.
    EXPECT_TRUE(waitUntil([&] { return user.questions().size() == 1; }));
}

TEST(sclProcessorTask, NothingRunsOnceDisabledOrWhileTheRequestQueueStops)
{
    scriptedAnswers user;
    testProgram disabled("A = 1", "P");
    disabled.enabled = 0;
    sclProcessorTask task(disabled, noText, noText);
    EXPECT_EQ(0, task.run());
    // A null pointer shows that not even the first assignment ran.
    EXPECT_EQ(nullptr, task.findVariable("A", 1));

    testProgram p("A = 1", "P");
    ASSERT_TRUE(startRequestQueue());
    ASSERT_TRUE(stopRequestQueue());
    {
        // This task must run between the stop and the flush, while the queue is stopping; that
        // state alone makes run answer 0, as the program itself is still enabled.
        sclProcessorTask closing(p, noText, noText);
        EXPECT_EQ(0, closing.run());
        EXPECT_EQ(nullptr, closing.findVariable("A", 1));
    }
    flushRequestQueue();
    EXPECT_EQ(1, p.enabled.load()) << "a stop is no error: the program runs at the next open";
    EXPECT_TRUE(user.questions().empty());
}

}
