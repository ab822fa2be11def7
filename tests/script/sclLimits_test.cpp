#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "base/gregistryKey.h"
#include "platform/registry.h"
#include "script/sclMemoryAccount.h"
#include "script/sclVariable.h"
#include "support/heapInUse.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "testTask.h"

namespace {

std::string times(const std::string& part, int32_t n)
{
    std::string out;
    out.reserve(part.size() * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        out += part;
    return out;
}

// Runs the program on a thread of its own, as the console runs programs, so that a recursion
// that the limits miss overruns a thread's stack and not the test runner's.
struct runOutcome {
    int result = -1;
    size_t reports = 0;
    int32_t error = -1;
    long offset = -1;
    int32_t nestingAfter = -1;
    double number = -1;
    int64_t textLength = -1;
};

runOutcome runOnThread(testProgram& program, const char* numberName = "R", const char* textName = "A$")
{
    runOutcome o;
    std::thread([&] {
        testTask task(program);
        o.result = task.run();
        o.reports = task.reports.size();
        o.error = task.error();
        o.offset = task.errorOffset();
        o.nestingAfter = task.nesting;
        if (sclVariable* v = task.findVariable(numberName, static_cast<int32_t>(std::strlen(numberName))))
            v->getNumber(o.number);
        gstr text;
        if (sclVariable* v = task.findVariable(textName, static_cast<int32_t>(std::strlen(textName))))
            if (v->getString(text))
                o.textLength = text.length;
    }).join();
    return o;
}

constexpr int32_t limit = sclTask::maximumNesting;

TEST(sclLimits, NestingDeeperThanTheLimitEndsTheProgramWithOneError)
{
    const int32_t deep = 50000;
    struct row {
        const char* name;
        std::string text;
    } rows[] = {
        {"parentheses", "R = " + times("(", deep) + "1" + times(")", deep)},
        {"NOT", "R% = " + times("NOT ", deep) + "TRUE%"},
        {"signs in parentheses", "R = " + times("-(", deep) + "1" + times(")", deep)},
        {"function arguments", "R = " + times("ABS(", deep) + "1" + times(")", deep)},
        {"array subscripts", "A[1] = 1\nR = " + times("A[", deep) + "1" + times("]", deep)},
        {"powers", "R = 1" + times(" ^ 1", deep)},
        {"comparisons", "R% = 1" + times(" = 1", deep)},
        {"parentheses in a print list", "PRINT " + times("(", deep) + "1" + times(")", deep)},
        {"skipped IF blocks", "IF 1 = 2 THEN\n" + times("IF 1 = 1 THEN\n", deep) + times("ENDIF\n", deep + 1)},
        {"skipped WHILE blocks", "WHILE 1 = 2 DO\n" + times("WHILE 1 = 1 DO\n", deep) + times("ENDDO\n", deep + 1)},
        {"statements after THEN", times("IF 1 = 1 THEN ", deep) + "R = 1"},
        {"statements after DO", "R = 0\n" + times("WHILE R = 0 DO ", deep) + "R = 1"},
        {"GOSUB without RETURN", "10 GOSUB 10"},
        {"ON GOSUB without RETURN", "10 ON 1 GOSUB 10"},
    };
    for (const row& r : rows) {
        testProgram program(r.text.c_str());
        runOutcome o = runOnThread(program);
        EXPECT_EQ(0, o.result) << r.name;
        EXPECT_EQ(1u, o.reports) << r.name;
        EXPECT_EQ(sclError::nestingTooDeep, o.error) << r.name;
        EXPECT_EQ(0, o.nestingAfter) << r.name;
    }
}

TEST(sclLimits, NestingUpToTheLimitRuns)
{
    // A statement's expression is one level, each parenthesis or function call one more.
    struct row {
        const char* name;
        std::string text;
        double r;
    } rows[] = {
        {"parentheses", "R = " + times("(", limit - 1) + "2" + times(")", limit - 1), 2},
        {"function arguments", "R = " + times("ABS(", limit - 1) + "3" + times(")", limit - 1), 3},
        {"statements after THEN", times("IF 1 = 1 THEN ", limit - 1) + "R = 4", 4},
        {"skipped IF blocks", "IF 1 = 2 THEN\n" + times("IF 1 = 1 THEN\n", limit - 1) + times("ENDIF\n", limit) + "R = 5", 5},
        {"GOSUB",
         "10 D = 0\n20 GOSUB 100\n30 END\n100 D = D + 1\n110 IF D < " + std::to_string(sclTask::maximumGosubDepth) +
             " THEN GOSUB 100\n120 R = D\n130 RETURN",
         static_cast<double>(sclTask::maximumGosubDepth)},
    };
    for (const row& r : rows) {
        testProgram program(r.text.c_str());
        runOutcome o = runOnThread(program);
        EXPECT_EQ(1, o.result) << r.name;
        EXPECT_EQ(-1, o.error) << r.name;
        EXPECT_EQ(r.r, o.number) << r.name;
        EXPECT_EQ(0, o.nestingAfter) << r.name;
    }
}

TEST(sclLimits, ABlockSkippedAgainFromDeeperStillStopsAtTheLimit)
{
    // The first turn skips the blocks of the inner IF from one level up, just within the
    // limit; the second skips the same blocks inside the outer IF's skip, one level deeper,
    // and must stop where a program that never took the first turn stops.
    const std::string inner = "IF 1 = 2 THEN\n" + times("IF 1 = 1 THEN\n", limit - 1) + times("ENDIF\n", limit);
    const std::string twice = "A = 1\nREPEAT\nIF A = 1 THEN\n" + inner + "ENDIF\nR = R + 1\nA = 0\nUNTIL R = 2";
    const std::string once = "A = 0\nREPEAT\nIF A = 1 THEN\n" + inner + "ENDIF\nR = R + 1\nA = 0\nUNTIL R = 2";
    testProgram again(twice.c_str());
    testProgram fresh(once.c_str());
    runOutcome a = runOnThread(again);
    runOutcome f = runOnThread(fresh);
    EXPECT_EQ(sclError::nestingTooDeep, f.error);
    EXPECT_EQ(sclError::nestingTooDeep, a.error);
    EXPECT_EQ(1, a.number) << "the first turn ran";
    EXPECT_EQ(f.offset, a.offset);
    EXPECT_EQ(0, a.nestingAfter);
}

TEST(sclLimits, OneTokenPastTheLimitStandsAtTheError)
{
    // R = ( ... : the statement's expression and limit - 1 parentheses reach the limit; the
    // next parenthesis opens one level too many, and the error names the token after it.
    std::string text = "R = " + times("(", limit) + "1" + times(")", limit);
    testProgram program(text.c_str());
    runOutcome o = runOnThread(program);
    EXPECT_EQ(sclError::nestingTooDeep, o.error);
    EXPECT_EQ(4 + limit, o.offset);
}

TEST(sclLimits, AProgramThatCallsItselfEndsWithOneErrorAndCallsGoDownToTheLimit)
{
    testProgram loop("10 CALL \"BOUCLE\"", "BOUCLE");
    loop.library = {&loop};
    runOutcome o = runOnThread(loop);
    EXPECT_EQ(0, o.result);
    EXPECT_EQ(1u, o.reports) << "the deepest call reports, its callers stop without a word";
    EXPECT_EQ(sclError::nestingTooDeep, o.error);
    EXPECT_EQ(8, o.offset);
    EXPECT_EQ(0, o.nestingAfter);

    // Calls a program of its own down to the depth that CALL allows; the deepest level's N
    // comes back up.
    const int32_t deepest = limit / sclTask::callNesting - 1;
    testProgram chain(("10 N = PVAR(\"N\") + 1\n20 IF N < " + std::to_string(deepest) +
                       " THEN\n30 CALL \"CHAINE\"\n40 ENDIF\n50 SETPVAR \"N\", N")
                          .c_str(),
                      "CHAINE");
    testProgram root("10 N = 0\n20 CALL \"CHAINE\"\n30 R = N", "DEPART");
    chain.library = {&chain};
    root.library = {&chain};
    o = runOnThread(root);
    EXPECT_EQ(1, o.result);
    EXPECT_EQ(-1, o.error) << o.offset;
    EXPECT_EQ(deepest, o.number);
}

TEST(sclLimits, TextsGrowToTheBoundAndNoFurther)
{
    // 25 doublings of one byte reach the bound exactly.
    const std::string fill = "A$ = \"x\"\nFOR I = 1 TO 25 : A$ = A$ + A$ : NEXT\n";
    ASSERT_EQ(int64_t{1} << 25, sclTask::maximumTextLength);
    struct row {
        const char* name;
        std::string text;
        long offset; // of the error, from the end of fill
    } rows[] = {
        {"concatenation", "A$ = A$ + \"y\"", 8},
        {"concatenation without end", "10 A$ = A$ + A$ : GOTO 10", 11},
        {"print list", "PRINT A$; \"y\"", 10},
        {"print list of one text twice", "PRINT A$; A$", 10},
        {"print line carried over", "PRINT A$;\nPRINT \"y\"", 16},
        {"separator after the print line", "PRINT A$;\nPRINT ,", 16},
    };
    for (const row& r : rows) {
        std::string text = fill + r.text;
        testProgram program(text.c_str());
        runOutcome o = runOnThread(program);
        EXPECT_EQ(0, o.result) << r.name;
        EXPECT_EQ(1u, o.reports) << r.name;
        EXPECT_EQ(sclError::outOfMemory, o.error) << r.name;
        EXPECT_EQ(static_cast<long>(fill.size()) + r.offset, o.offset) << r.name;
        EXPECT_EQ(sclTask::maximumTextLength, o.textLength) << r.name << ": the text is left as it was";
    }
}

// What a run keeps of the places it read has a bound: a program far longer than it runs at a
// cost of tens of megabytes (a million bytes of text took 130 MB before), and twice over reads
// the places past the bound again to the same values.
TEST(sclLimits, WhatARunKeepsOfALongProgramStaysWithinItsBound)
{
    const int32_t lines = 60000; // six places a line, well past the bound
    const std::string text = "FOR P = 1 TO 2\n" + times("X = X + 1\n", lines) + "NEXT\nR = X";
    ASSERT_GT(6u * lines, sclTokenMemo::maximumPlaces);
    testProgram program(text.c_str());
    int64_t grown = 0;
    size_t places = 0;
    runOutcome o;
    std::thread([&] {
        const int64_t before = heapBytesInUse();
        testTask task(program);
        o.result = task.run();
        grown = heapBytesInUse() - before;
        places = task.tokenMemo.placeCount();
        if (sclVariable* v = task.findVariable("R", 1))
            v->getNumber(o.number);
    }).join();
    EXPECT_EQ(1, o.result);
    EXPECT_EQ(2.0 * lines, o.number);
    EXPECT_EQ(sclTokenMemo::maximumPlaces, places);
    EXPECT_LT(grown, 48 * (int64_t{1} << 20));
}

TEST(sclLimits, PlacesPastTheMemosBoundRunAsTheFirstOnes)
{
    const std::string text = "FOR P = 1 TO 3\n" + times("X = X + P\nIF X > 0 THEN Y = Y + 1\n", 40) + "NEXT\nR = X + Y";
    testProgram program(text.c_str());
    double bounded = 0;
    double unbounded = 0;
    std::thread([&] {
        testTask task(program);
        task.tokenMemo.boundPlaces(50);
        task.run();
        EXPECT_EQ(50u, task.tokenMemo.placeCount());
        if (sclVariable* v = task.findVariable("R", 1))
            v->getNumber(bounded);
        testTask whole(program);
        whole.run();
        if (sclVariable* v = whole.findVariable("R", 1))
            v->getNumber(unbounded);
    }).join();
    EXPECT_EQ(40 * 6 + 120, bounded);
    EXPECT_EQ(unbounded, bounded);
}

// The bound of a task's memory as the setting gives it, in a settings store of the test's own;
// the default again afterwards.
class memoryBound : public ::testing::Test {
protected:
    memoryBound() { registryClose(); }
    ~memoryBound() override
    {
        sclMemoryAccount::setBound(sclMemoryAccount::defaultBound);
        registryClose();
    }
    void setMegabytes(int32_t megabytes)
    {
        settings.writeInt(gstr("ScriptMemory"), megabytes);
        loadScriptMemorySetting();
    }
    static std::string offsetOf(const std::string& text, const char* part) { return std::to_string(text.find(part)); }

    isolatedEnvironment env;
    // Settings refused are journaled here, not held for a later test's journal.
    testJournal journal;
    gregistryKey settings{gstr("Settings")};
    static constexpr int64_t megabyte = int64_t{1} << 20;
};

TEST_F(memoryBound, TheSettingGivesTheBoundInMegabytesWithinItsRange)
{
    loadScriptMemorySetting();
    EXPECT_EQ(256 * megabyte, sclMemoryAccount::bound()) << "not set";
    struct row {
        const char* name;
        int32_t megabytes;
        int64_t bound;
    } rows[] = {
        {"the lowest", 16, 16 * megabyte},
        {"a gigabyte", 1024, 1024 * megabyte},
        {"the highest", 1048576, 1048576 * megabyte},
        {"below the range", 15, 256 * megabyte},
        {"zero", 0, 256 * megabyte},
        {"negative", -1, 256 * megabyte},
        {"above the range", 1048577, 256 * megabyte},
    };
    for (const row& r : rows) {
        setMegabytes(r.megabytes);
        EXPECT_EQ(r.bound, sclMemoryAccount::bound()) << r.name;
    }
}

// A program that stores text after text (each one within the bound of a text) ends at the
// statement that passed the task's bound, with what it held past it by one text at most, and
// the machine gets the memory back once the task is gone.
TEST_F(memoryBound, TextsStoredOneAfterAnotherEndAtTheBoundAndAreGivenBack)
{
    setMegabytes(16);
    const std::string text = "B$ = \"x\"\nFOR I = 1 TO 18 : B$ = B$ + B$ : NEXT\n" // 256 KiB
                             "FOR I = 1 TO 200\nA$[I] = B$ + STR$(I)\nNEXT";
    testProgram program(text.c_str());
    const int64_t before = heapBytesInUse();
    {
        testTask task(program);
        EXPECT_EQ(0, task.run());
        EXPECT_EQ(sclError::outOfMemory, task.error());
        EXPECT_EQ(offsetOf(text, "A$[I]"), std::to_string(task.errorOffset()));
        EXPECT_LT(task.numberOf("I"), 200);
        EXPECT_GT(task.memory.bytes(), 16 * megabyte);
        EXPECT_LT(task.memory.bytes(), 16 * megabyte + 300 * 1024);
    }
    EXPECT_LT(heapBytesInUse() - before, megabyte) << "held after the task went";
}

// An array's block is charged as it is laid out: one that would pass the bound is not asked
// for, and one that fills up to it grows with less spare room rather than element by element.
TEST_F(memoryBound, ArraysGrowToTheBoundAndNoFurther)
{
    setMegabytes(16);
    const std::string fill = "A[1, 1] = 0\nA[1, 1400] = 0\nFOR I = 1 TO ";
    struct row {
        const char* name;
        std::string text;
        int32_t error;
        const char* at;
    } rows[] = {
        {"one write past the bound", "A[1] = 1\nA[3000000] = 2", sclError::outOfMemory, "A[3000000]"},
        {"rows up to the bound", fill + "1400 : A[I, 1] = I : NEXT", -1, nullptr},
        {"rows past the bound", fill + "1500 : A[I, 1] = I : NEXT", sclError::outOfMemory, "A[I, 1]"},
    };
    for (const row& r : rows) {
        testProgram program(r.text.c_str());
        testTask task(program);
        task.run();
        EXPECT_EQ(r.error, task.error()) << r.name;
        if (r.at) {
            EXPECT_EQ(offsetOf(r.text, r.at), std::to_string(task.errorOffset())) << r.name;
        }
        EXPECT_LE(task.memory.bytes(), 16 * megabyte) << r.name;
    }
}

// A called program's variables are charged to its caller's account while it runs, and given
// back as it returns.
TEST_F(memoryBound, CalledProgramsShareTheCallersAccount)
{
    setMegabytes(16);
    testProgram fills("C$ = \"x\"\nFOR J = 1 TO 22 : C$ = C$ + C$ : NEXT", "REMPLIT"); // 4 MiB
    testProgram fiveTimes("FOR K = 1 TO 5 : CALL \"REMPLIT\" : NEXT", "CINQ");
    testProgram overCaller("B$ = \"x\"\nFOR I = 1 TO 23 : B$ = B$ + B$ : NEXT\nD$ = LEFT$(B$, 6000000)\n"
                           "CALL \"REMPLIT\"",
                           "PLEIN");
    for (testProgram* caller : {&fiveTimes, &overCaller})
        caller->library = {&fills};

    testTask task(fiveTimes);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(-1, task.error());
    EXPECT_EQ(0, task.memory.bytes()) << "the caller holds nothing of its own";

    testTask full(overCaller);
    EXPECT_EQ(0, full.run());
    EXPECT_EQ(sclError::outOfMemory, full.error());
    EXPECT_EQ(1u, full.reports.size()) << "reported once";
}

}
