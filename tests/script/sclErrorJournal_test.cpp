// What the journal holds of a script error: one fault line with the program's name, the line
// of the error and its text as the report gives it, once per spell of the program's errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/plog.h"
#include "platform/textcodec.h"
#include "support/testJournal.h"
#include "testTask.h"

namespace {

const std::string stopped =
    "R Le programme SCL \u00ab\u00a0TEST\u00a0\u00bb s'est arr\u00eat\u00e9 sur une erreur \u00e0 la ligne ";

// The six kinds of error of programs found stopped on a headless console, each after a first
// line that the journal shows ran; and the two bounds that were journaled before every other
// error was, still journaled once.
TEST(scriptErrorJournal, EachKindOfErrorIsJournaledOnceWithItsLineAndText)
{
    struct row {
        const char* name;
        std::string next; // the program's second line
        const char* text; // as the report gives it
    } rows[] = {
        {"a function that does not exist", "X = FOO(3)", "Identifier is not a function"},
        {"a statement that does not exist (taken for a variable)", "FOO 3", "Assignment operator expected"},
        {"an expression cut short", "X = 1 +", "Value expected"},
        {"a division by zero", "X = 1 / 0", "Division by zero"},
        {"a truth value where a number is wanted", "LOG \"a\" + STR$(TRUE%)", "Number expected"},
        {"ELSE after a one-line IF", "IF 1 = 1 THEN X = 1 ELSE X = 2", "Misplaced command"},
        {"the nesting bound", "X = " + std::string(1100, '(') + "1" + std::string(1100, ')'), "Nesting too deep"},
        {"the bound of a text", "A$ = \"x\" : FOR I = 1 TO 26 : A$ = A$ + A$ : NEXT I", "Out of memory"},
    };
    for (const row& r : rows) {
        testJournal journal;
        const std::string text = "LOG \"d\xe9"
                                 "but\"\n" +
                                 r.next + "\nLOG \"fin\"";
        testProgram program(text.c_str());
        testTask task(program);
        EXPECT_EQ(0, task.run()) << r.name;
        ASSERT_EQ(1u, task.reports.size()) << r.name;
        EXPECT_EQ((std::vector<std::string>{"N d\u00e9but", stopped + "2\u00a0: " + r.text}), journal.messages()) << r.name;
        // The followers read why it stopped as they read its LOG lines.
        std::vector<std::string> forwarded;
        for (const recordingLinks::entry& e : journal.links.entries())
            forwarded.push_back(std::string(1, plog::kindLetter(e.kind)) + " " + cp1252ToUtf8(e.message));
        EXPECT_EQ(journal.messages(), forwarded) << r.name;
    }
}

// A program that fails again and again is news once: any error of it stays quiet until a run
// of it ends well; the next error starts a new spell. Every error is still reported.
TEST(scriptErrorJournal, AProgramJournalsOnceForEachSpellOfErrors)
{
    testJournal journal;
    testProgram program("INPUT K$\n"
                        "IF K$ = \"zero\" THEN X = 1 / 0\n"
                        "IF K$ = \"court\" THEN X = 1 +\n");
    struct run {
        const char* input;
        std::vector<std::string> journaled; // so far
    } runs[] = {
        {"zero", {stopped + "2\u00a0: Division by zero"}},
        {"zero", {stopped + "2\u00a0: Division by zero"}},
        {"court", {stopped + "2\u00a0: Division by zero"}},
        {"bien", {stopped + "2\u00a0: Division by zero"}},
        {"court", {stopped + "2\u00a0: Division by zero", stopped + "3\u00a0: Value expected"}},
        {"court", {stopped + "2\u00a0: Division by zero", stopped + "3\u00a0: Value expected"}},
    };
    size_t reported = 0;
    for (const run& r : runs) {
        testTask task(program);
        task.inputs = {r.input};
        const bool fails = std::string(r.input) != "bien";
        EXPECT_EQ(fails ? 0 : 1, task.run()) << r.input;
        reported += task.reports.size();
        EXPECT_EQ(r.journaled, journal.messages()) << r.input;
    }
    EXPECT_EQ(5u, reported);
}

// A called program's error names it, its line in it and the program whose run it ends, once:
// neither the called program's end nor its caller's journals it again.
TEST(scriptErrorJournal, ACalledProgramsErrorNamesItAndItsCaller)
{
    testJournal journal;
    testProgram called("INPUT K$\nZ = 3\nIF K$ = \"zero\" THEN W = Z / 0", "POMPE");
    testProgram caller("X = 1\nCALL \"POMPE\"\nX = 2", "TEST");
    caller.library = {&called};
    for (int i = 0; i < 2; ++i) {
        testTask task(caller);
        task.inputs = {"zero"};
        EXPECT_EQ(0, task.run());
        ASSERT_EQ(1u, task.reports.size());
        EXPECT_EQ(sclError::divisionByZero, task.reports[0].number);
    }
    const std::vector<std::string> once{"R Le programme SCL \u00ab\u00a0POMPE\u00a0\u00bb, appel\u00e9 par "
                                        "\u00ab\u00a0TEST\u00a0\u00bb, s'est arr\u00eat\u00e9 sur une erreur \u00e0 la "
                                        "ligne 3\u00a0: Division by zero"};
    EXPECT_EQ(once, journal.messages()) << "the caller's second run is the same spell";

    // The called program running well on its own ends no spell of its caller's.
    testTask alone(called);
    alone.inputs = {"bien"};
    EXPECT_EQ(1, alone.run());
    testTask again(caller);
    again.inputs = {"zero"};
    EXPECT_EQ(0, again.run());
    EXPECT_EQ(once, journal.messages());
}

}
