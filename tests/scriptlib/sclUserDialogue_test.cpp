/*
 * Runs programs that print, ask and take input, and checks the texts the user would see. The test
 * task stands in for the user: it takes its replies from answers and inputs, which are filled
 * before the run, and notes what is shown in prints. Each note begins with its kind, such as "1:"
 * for a printed line, "?" for a question or "input:" for an input's prompt. The last test calls
 * the list parser directly, without a run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/scriptErrors.h"
#include "script/testTask.h"
#include "script/sclVariable.h"

namespace {

TEST(sclUserDialogue, WhatTheUserIsShownAndAsked)
{
    struct {
        const char* name;
        const char* text;
        // INFO notes carry 0, PRINT 1 and ERRMSG 2. A comma puts a tab between items and a
        // semicolon puts nothing, so TRUE%; FALSE%; 0.5; -3 runs together, with a decimal comma in
        // 0,5.
        std::vector<std::string> shown;
    } cases[] = {
        {"items with a tab", "PRINT 1, 2", {"1:1\t2"}},
        {"an open line joins the next", "PRINT \"a\";\nPRINT \"b\"", {"1:ab"}},
        {"a list that begins with a comma", "PRINT , \"x\"", {"1:\tx"}},
        {"truth values and numbers", "PRINT TRUE%; FALSE%; 0.5; -3", {"1:vraifaux0,5-3"}},
        {"kinds", "INFO \"i\" : ERRMSG \"e\"", {"0:i", "2:e"}},
        {"prompt lines joined by a line feed", "PROMPT \"a\"\nPROMPT \"b\"\nASK", {"?1:a\nb"}},
        {"empty PRINT shows the prompt as it is", "PROMPT \"p\"\nPRINT", {"1:p"}},
        {"confirm", "CONFIRM", {"?0:"}},
    };
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        task.answers = {1};
        task.run();
        EXPECT_EQ(-1, task.error()) << c.name;
        EXPECT_EQ(c.shown, task.prints) << c.name;
    }
}

// What a window shows of a print line of megabytes: its first 4096 bytes and the count of the
// bytes after them, which the line never copies (a loop printing a long text stays cheap).
TEST(sclUserDialogue, ALongPrintLineShowsItsBeginningAndCountsTheRest)
{
    // Twenty doublings of one byte make 2^20 = 1048576 bytes.
    const std::string build = "A$ = \"x\"\nFOR I = 1 TO 20\nA$ = A$ + A$\nNEXT I\n"; // a megabyte
    const std::string page(4096, 'x');
    // Twelve doublings make exactly 4096 bytes, the length of a page.
    const std::string page4096 = "A$ = \"x\"\nFOR I = 1 TO 12\nA$ = A$ + A$\nNEXT I\n";
    // The texts are in a single-byte encoding: \x85 is the ellipsis and \xE9 the accented e of
    // Windows-1252.
    auto mark = [](uint64_t n) { return " \x85 [texte coup\xE9, " + std::to_string(n) + " octets]"; };
    const uint64_t rest = (1u << 20) - 4096;
    // The mark counts the bytes after the first 4096, items and tabs included: "z", a tab and "12"
    // add 4 to the rest. A line up to 48 bytes over the page is shown whole. At 49 it is cut back
    // to 4096, so the mark says 49 and not 1.
    struct {
        const char* name;
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        {"a text variable alone", build + "PRINT A$", {"1:" + page + mark(rest)}},
        {"an expression", build + "PRINT A$ + \"y\"", {"1:" + page + mark(rest + 1)}},
        {"what follows is counted", build + "PRINT A$; \"z\", 12", {"1:" + page + mark(rest + 4)}},
        {"an open line carries the count over",
         build + "PRINT A$;\nPRINT \"b\"\nPRINT \"c\"",
         {"1:" + page + mark(rest + 1), "1:c"}},
        {"a question's prompt", build + "PROMPT A$\nASK", {"?1:" + page + mark(rest)}},
        {"an empty PRINT takes back the line feed it counted", build + "PROMPT A$\nPRINT", {"1:" + page + mark(rest)}},
        {"an input's prompt", build + "PROMPT A$\nINPUT N$", {"input:" + page + mark(rest)}},
        {"a short text is whole", "A$ = \"abc\"\nPRINT A$; \"d\"", {"1:abcd"}},
        {"a page and a mark's room are whole",
         page4096 + "PRINT A$; \"" + std::string(48, 'c') + "\"",
         {"1:" + page + std::string(48, 'c')}},
        {"one byte more is not", page4096 + "PRINT A$; \"" + std::string(49, 'c') + "\"", {"1:" + page + mark(49)}},
    };
    for (const auto& c : cases) {
        testProgram program(c.text.c_str());
        testTask task(program);
        task.answers = {1};
        task.inputs = {"n"};
        task.run();
        EXPECT_EQ(-1, task.error()) << c.name;
        // Comparing inside EXPECT_TRUE keeps a failure to the row's name instead of printing pages
        // of x.
        EXPECT_TRUE(c.shown == task.prints) << c.name;
    }
    // Beyond the longest text a value may hold, the line is refused as before.
    const scriptErrorCase tooLong[] = {
        {"A$ = \"x\"\nFOR I = 1 TO 24\nA$ = A$ + A$\nNEXT I\nPRINT A$; A$; A$", sclError::outOfMemory, 59},
    };
    // Each A$ is 2^24 bytes. The error is at 59, the third A$, so two of them, 33554432 bytes, are
    // still accepted on one line.
    expectScriptErrors(tooLong);
}

TEST(sclUserDialogue, AnswersAndErrors)
{
    // No answer is queued, which counts as a refusal. CONFIRM then ends the program normally: the
    // run returns 1 and A is not created.
    testProgram cancelled("CONFIRM\nA = 1");
    testTask refusing(cancelled);
    EXPECT_EQ(1, refusing.run());
    EXPECT_EQ(nullptr, refusing.findVariable("A", 1));

    // With a variable to take the answer, a refusal does not end the program: Y% becomes 0 and the
    // next line runs.
    testProgram asked("ASK Y%\nA = 1");
    testTask no(asked);
    EXPECT_EQ(1, no.run());
    // Starting from -1 shows that getBoolean really wrote the 0.
    int32_t y = -1;
    no.findVariable("Y%", 2)->getBoolean(y);
    EXPECT_EQ(0, y);
    ASSERT_NE(nullptr, no.findVariable("A", 1));

    testProgram input("N$ = \"old\"\nPROMPT \"Name\"\nINPUT N$, OK%");
    testTask typing(input);
    typing.inputs = {"new"};
    EXPECT_EQ(1, typing.run());
    gstr n;
    typing.findVariable("N$", 2)->getString(n);
    EXPECT_EQ(gstr("new"), n);
    EXPECT_EQ(std::vector<std::string>{"input:Name"}, typing.prints);

    // A separator at the end leaves a PRINT line open, but INFO and ERRMSG refuse it, with the
    // error just after it. For too many arguments the error is at the comma before the extra one.
    const scriptErrorCase cases[] = {
        {"INFO \"a\",", sclError::badExpressionListTermination, 9},
        {"ERRMSG \"a\";", sclError::badExpressionListTermination, 11},
        {"INPUT N", sclError::stringVariableExpected, 6},
        {"INPUT N$, B", sclError::booleanVariableExpected, 10},
        {"INPUT N$, B%, C%", sclError::tooManyArguments, 12},
        {"ASK N", sclError::booleanVariableExpected, 4},
        {"ASK A%, B%", sclError::tooManyArguments, 6},
        {"PRINT 1 2", sclError::binaryOperatorExpected, 8},
    };
    expectScriptErrors(cases);
}

TEST(sclUserDialogue, PrintListWithoutThePrintLine)
{
    // newlineMode adds the line feed unless the list ends with a semicolon. printableOnly turns
    // the comma's tab into a space.
    struct {
        const char* list;
        bool newlineMode;
        bool printableOnly;
        const char* text;
    } cases[] = {
        {"1, 2", true, false, "1\t2\n"},
        {"1, 2", false, false, "1\t2"},
        {"\"a\";", true, false, "a"},
        {"\"a\", \"b\"", true, true, "a b\n"},
    };
    for (const auto& c : cases) {
        testProgram program(c.list);
        testTask task(program);
        // No run happens here, so the test indexes the lines and sets the reading place itself
        // before it parses.
        program.indexLineNumbers();
        task.readArgumentsFrom(program.code.data);
        gstr text;
        task.parsePrintList(text, false, c.newlineMode, c.printableOnly);
        EXPECT_EQ(std::string(c.text), std::string(text.c_str())) << c.list;
    }
    testProgram control("\"a\" + RET$");
    testTask task(control);
    control.indexLineNumbers();
    task.readArgumentsFrom(control.code.data);
    gstr text;
    try {
        task.parsePrintList(text, false, true, true);
        ADD_FAILURE() << "a control character was printed";
    } catch (const sclError& e) {
        EXPECT_EQ(sclError::nonPrintableCharacters, e.number);
        // The error points at the start of the item, "a", and not at RET$, where the control
        // character comes from.
        EXPECT_EQ(control.code.data, e.position);
    }
}

}
