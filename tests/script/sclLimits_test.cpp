#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <thread>

#include "base/gregistryKey.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "script/sclMemoryAccount.h"
#include "script/sclVariable.h"
#include "script/sclArray.h"
#include "support/heapInUse.h"
#include "support/interpreterKey.h"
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
        o.nestingAfter = sclRunStateOf(task, testInterpreterKey()).nesting;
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

// The machine may refuse memory before any bound is reached (an address space limited by the
// system, say): the program ends with "Out of memory" as at a bound, journaled as one, and not
// as an internal fault.
TEST(sclLimits, MemoryThatTheMachineRefusesEndsTheProgramAsAtItsBound)
{
    class refusingTask : public testTask {
    public:
        using testTask::testTask;
        int doPrint(int32_t, const gstr&) override { throw std::bad_alloc(); }
    };
    testJournal journal;
    const char* text = "X = 1\nPRINT \"a\"\nX = 2\nEND\n10 PRINT \"b\"\nRETURN";
    testProgram program(text);
    refusingTask task(program);
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::outOfMemory, task.error());
    EXPECT_EQ(1, task.numberOf("X"));
    // A subroutine run for a dialog's event.
    EXPECT_EQ(sclTask::stopped, task.runSubroutine(std::strstr(text, "PRINT \"b\"")));
    ASSERT_EQ(2u, task.reports.size());
    EXPECT_EQ(sclError::outOfMemory, task.error());
    const std::string journaled = journal.text();
    EXPECT_EQ(std::string::npos, journaled.find("Erreur interne")) << journaled;
    EXPECT_NE(std::string::npos, journaled.find("Out of memory")) << journaled;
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
        places = sclRunStateOf(task, testInterpreterKey()).tokenMemo.placeCount();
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
        sclRunStateOf(task, testInterpreterKey()).tokenMemo.boundPlaces(50);
        task.run();
        EXPECT_EQ(50u, sclRunStateOf(task, testInterpreterKey()).tokenMemo.placeCount());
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
        sclMemoryAccount::setConsoleBound(0);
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

TEST_F(memoryBound, TheTotalSettingBoundsAllProgramsTogetherWithinItsRange)
{
    testJournal journal;
    const int64_t fallback = sclMemoryAccount::defaultConsoleBound();
    loadScriptMemoryTotalSetting();
    EXPECT_EQ(fallback, sclMemoryAccount::consoleBound()) << "not set";
    // A quarter of the machine, or half a bounded address space: enough beside the console.
    EXPECT_EQ(0, fallback % megabyte);
    EXPECT_GE(fallback, 16 * megabyte);
    if (physicalMemoryBytes() >= uint64_t{1} << 30 && addressSpaceLimitBytes() == 0) {
        EXPECT_LE(static_cast<uint64_t>(fallback), physicalMemoryBytes() / 4);
        EXPECT_GT(static_cast<uint64_t>(fallback), physicalMemoryBytes() / 4 - megabyte);
    }
    const std::string used = std::to_string(fallback / megabyte);
    // A refusal is journaled once for a process: each run of the test refuses values of its own.
    static int32_t runs = 0;
    const int32_t run = runs++;
    struct row {
        const char* name;
        int32_t megabytes;
        int64_t bound;
        bool refused;
    } rows[] = {
        {"the lowest", 16, 16 * megabyte, false},
        {"four gigabytes", 4096, 4096 * megabyte, false},
        {"the highest", 1048576, 1048576 * megabyte, false},
        {"below the range", 15 - run, fallback, true},
        {"above the range", 1048577 + run, fallback, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const size_t before = journal.lines().size();
        settings.writeInt(gstr("ScriptMemoryTotal"), r.megabytes);
        loadScriptMemoryTotalSetting();
        EXPECT_EQ(r.bound, sclMemoryAccount::consoleBound());
        const std::vector<std::string> lines = journal.lines();
        if (!r.refused) {
            EXPECT_EQ(before, lines.size());
            continue;
        }
        ASSERT_EQ(before + 1, lines.size());
        const std::string& line = lines.back();
        EXPECT_NE(std::string::npos, line.find("Settings\\ScriptMemoryTotal vaut " + std::to_string(r.megabytes))) << line;
        EXPECT_NE(std::string::npos, line.find(used)) << line;
    }
}

// The current test run again alone, in a process of its own started afresh: a fork would carry
// the threads of the tests before it, after which the thread checker lets no thread start. The
// test finds the path of its report in reportVariable, writes the report there and returns;
// this answers the report's bytes, empty when the process failed (its output then goes to the
// standard error stream).
constexpr const char* reportVariable = "MORVIK_TEST_REPORT";

std::string reportOfThisTestAlone(const tempDir& dir)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string report = dir.file("report"), output = dir.file("output");
    const std::string variable = std::string(reportVariable) + "=" + report;
    std::vector<char*> environment;
    // Not the share of the parent's run: the one test of the filter may fall in another share,
    // and the child would then run nothing and report nothing.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0 &&
            std::strncmp(*e, "GTEST_SHARD_STATUS_FILE=", 24) != 0)
            environment.push_back(*e);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream said(output);
        std::cerr << said.rdbuf();
        return {};
    }
    std::ifstream in(report, std::ios::binary);
    if (!in) {
        std::ifstream said(output);
        std::cerr << "the child wrote no report:\n" << said.rdbuf();
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sixteen programs that each keep nine texts of a megabyte, under a bound of 64 MB for all of
// them and the default bound of 256 MB for each: the programs that pass the console's bound
// end with "Out of memory" at the statement that passed it, the others go on, and what they
// hold at once stays within the bound. Run in a process of its own, which the bound leaves
// whole when it fails.
TEST_F(memoryBound, ProgramsTogetherStayWithinTheConsolesBound)
{
    constexpr int32_t programs = 16;
    constexpr int64_t total = 64 * megabyte;
    const std::string text = "B$ = \"x\"\nFOR I = 1 TO 20 : B$ = B$ + B$ : NEXT\n" // 1 MiB
                             "FOR I = 1 TO 8\nA$[I] = B$ + STR$(I)\nNEXT\nDELAY 1, W%\n";
    struct outcome {
        int result;
        int32_t error;
        long offset;
    };
    struct report {
        outcome outcomes[programs];
        int32_t holding;       // programs waiting at the DELAY together
        int64_t consoleAtOnce; // what the console gave while they waited
        int64_t heapAtOnce;    // what the heap held more than before, then
        int64_t consoleAfter;
        int64_t heapAfter;
    };
    if (const char* reportPath = std::getenv(reportVariable)) {
        sclMemoryAccount::setConsoleBound(total);
        testProgram program(text.c_str());
        report r{};
        std::atomic<int32_t> waiting{0};
        const int64_t before = heapBytesInUse();
        struct snapshot {
            report* r;
            std::atomic<int32_t>* waiting;
            int64_t before;
            void operator()() noexcept
            {
                r->holding = waiting->load();
                r->consoleAtOnce = sclMemoryAccount::consoleBytes();
                r->heapAtOnce = heapBytesInUse() - before;
            }
        };
        std::barrier together(programs, snapshot{&r, &waiting, before});
        // DELAY with a variable waits until every program has either come to it or ended.
        class waitingTask : public testTask {
        public:
            waitingTask(testProgram& p, std::barrier<snapshot>& b, std::atomic<int32_t>& n) : testTask(p), together(b), waiting(n)
            {}
            int wait(gtimeout) override
            {
                waited = true;
                ++waiting;
                together.arrive_and_wait();
                return 1;
            }
            std::barrier<snapshot>& together;
            std::atomic<int32_t>& waiting;
            bool waited = false;
        };
        std::vector<std::thread> threads;
        for (int32_t i = 0; i < programs; ++i)
            threads.emplace_back([&, i] {
                bool waited = false;
                {
                    waitingTask task(program, together, waiting);
                    r.outcomes[i] = {task.run(), task.error(), task.errorOffset()};
                    waited = task.waited;
                }
                if (!waited)
                    together.arrive_and_drop();
            });
        for (std::thread& t : threads)
            t.join();
        r.consoleAfter = sclMemoryAccount::consoleBytes();
        r.heapAfter = heapBytesInUse() - before;
        std::ofstream(reportPath, std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
        return;
    }
    const std::string bytes = reportOfThisTestAlone(env.dir());
    ASSERT_EQ(sizeof(report), bytes.size());
    report r{};
    std::memcpy(&r, bytes.data(), sizeof r);

    const long building = static_cast<long>(text.find("B$ = B$")), storing = static_cast<long>(text.find("A$[I]"));
    int32_t ended = 0, wentOn = 0;
    for (const outcome& o : r.outcomes) {
        if (o.error < 0) {
            EXPECT_EQ(1, o.result);
            ++wentOn;
            continue;
        }
        ++ended;
        EXPECT_EQ(0, o.result);
        EXPECT_EQ(sclError::outOfMemory, o.error);
        EXPECT_TRUE(o.offset == building || o.offset == storing) << o.offset;
    }
    EXPECT_GE(ended, 1) << "sixteen programs of 9 MB do not fit in 64 MB";
    EXPECT_GE(wentOn, 1);
    EXPECT_EQ(wentOn, r.holding);
    EXPECT_LE(r.consoleAtOnce, total);
    EXPECT_LE(r.heapAtOnce, total + 4 * megabyte) << r.holding << " programs held at once";
    EXPECT_GE(r.heapAtOnce, r.holding * 9 * megabyte);
    EXPECT_EQ(0, r.consoleAfter) << "given back as the programs ended";
    EXPECT_LT(r.heapAfter, megabyte);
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
        EXPECT_GT(task.memory().bytes(), 16 * megabyte);
        EXPECT_LT(task.memory().bytes(), 16 * megabyte + 300 * 1024);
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
        EXPECT_LE(task.memory().bytes(), 16 * megabyte) << r.name;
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
    EXPECT_EQ(0, task.memory().bytes()) << "the caller holds nothing of its own";

    testTask full(overCaller);
    EXPECT_EQ(0, full.run());
    EXPECT_EQ(sclError::outOfMemory, full.error());
    EXPECT_EQ(1u, full.reports.size()) << "reported once";
}

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"), -1 when it is missing.
int64_t statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

// What the memory checkers add to what a program makes resident. The address checker keeps
// a shadow of the memory it watches (an eighth of it, in mappings of its own, left out of the
// comparison) and keeps what was freed a while (some megabytes here). The thread checker's
// shadow takes several times what is written: there is nothing to compare (-1).
#if defined(__SANITIZE_THREAD__)
constexpr int64_t checkerMegabytes = -1;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int64_t checkerMegabytes = 8;
#else
constexpr int64_t checkerMegabytes = 0;
#endif

// The address checker's shadow resident now, in kilobytes (its fixed range on x86-64 Linux);
// 0 without it.
int64_t checkerShadowKilobytes()
{
#if defined(__SANITIZE_ADDRESS__) && defined(__x86_64__)
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    int64_t sum = 0;
    bool shadow = false;
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
            shadow = from >= 0x7fff8000ul && to <= 0x10007fff8000ul;
            continue;
        }
        if (shadow && line.rfind("Rss:", 0) == 0)
            sum += std::stoll(line.substr(4));
    }
    return sum;
#else
    return 0;
#endif
}

// What an array holds is charged as it holds it, growth included: a program that fills an
// array up to the bound ends there with the process's memory near the bound at its highest.
// A block copied as it grew held half as much again as itself beside it (a number array of a
// 256 MB bound peaked at 399 MB; with the address checker, which keeps what is freed a while,
// one of 64 MB at 100 to 420 MB besides its shadow). The writes are a page apart, so every page of the block is
// touched, as a fill touches it, in few statements. Each row in a child process of its own,
// whose highest resident size is its own.
TEST_F(memoryBound, FilledArraysStayNearTheBoundAtTheirHighest)
{
    constexpr int64_t bound = 64 * megabyte;
    struct row {
        const char* name;
        const char* text;
    } rows[] = {
        {"numbers upwards", "FOR I = 1 TO 20000000 STEP 512\nA[I] = I\nNEXT"},
        {"numbers downwards", "FOR I = -1 TO -20000000 STEP -512\nA[I] = I\nNEXT"},
        {"truth values", "FOR I = 1 TO 40000000 STEP 1024\nA%[I] = TRUE%\nNEXT"},
        // Each row of the table moves within its block as the first dimension grows.
        {"rows of a table", "A[1, 1] = 0\nA[1, 2000] = 0\nFOR I = 1 TO 20000 STEP 8\nA[I, 1] = I\nNEXT"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        struct report {
            int32_t error;
            int64_t charged;
            int64_t highest; // the resident size at its highest, above where the run began
        };
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ends[0]);
            sclMemoryAccount::setBound(bound);
            testProgram program(r.text);
            report out{};
            const int64_t before = statusKilobytes("VmRSS:"), shadowBefore = checkerShadowKilobytes();
            {
                testTask task(program);
                task.run();
                out.error = task.error();
                out.charged = task.memory().bytes();
            }
            // The checker's shadow only grows: what it holds at the end is the most it held.
            out.highest = (statusKilobytes("VmHWM:") - before - (checkerShadowKilobytes() - shadowBefore)) * 1024;
            _exit(write(ends[1], &out, sizeof out) == static_cast<ssize_t>(sizeof out) ? 0 : 1);
        }
        close(ends[1]);
        report out{};
        const ssize_t got = read(ends[0], &out, sizeof out);
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(static_cast<ssize_t>(sizeof out), got);
        EXPECT_EQ(sclError::outOfMemory, out.error);
        EXPECT_GT(out.charged, bound / 2) << "the array filled most of the bound";
        if (checkerMegabytes >= 0) {
            EXPECT_LE(out.highest, bound + bound / 8 + checkerMegabytes * megabyte)
                << out.highest / megabyte << " MB at the highest";
        }
    }
}

// A text is charged its whole buffer: one built by appending keeps spare room beyond its length.
TEST_F(memoryBound, TextsAreChargedTheirWholeBuffers)
{
    setMegabytes(16);
    const std::string text = "B$ = \"x\"\nFOR I = 1 TO 20 : B$ = B$ + B$ : NEXT\n" // 1 MiB
                             "10 A$ = A$ + B$\nGOTO 10";
    testProgram program(text.c_str());
    int64_t held = 0, charged = 0;
    std::thread([&] {
        const int64_t before = heapBytesInUse();
        testTask task(program);
        EXPECT_EQ(0, task.run());
        EXPECT_EQ(sclError::outOfMemory, task.error());
        held = heapBytesInUse() - before;
        charged = task.memory().bytes();
    }).join();
    EXPECT_GT(charged, 16 * megabyte);
    // The task's own structures besides the texts are small.
    EXPECT_LE(held, charged + megabyte) << held / 1024 << " KiB held, " << charged / 1024 << " KiB charged";
}

// An array of texts whose block is copied as it grows, the old block beside the new one until
// the copy is complete; the most it held at once, copies included.
class copiedTextArray : public sclStringArray {
public:
    using sclStringArray::sclStringArray;
    int64_t highest = 0;

protected:
    void grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds) override
    {
        int64_t count = 1;
        for (int32_t n : newSizes)
            count *= n;
        highest = std::max(highest, chargedTo()->bytes() + count * static_cast<int64_t>(sizeof(gstr)));
        sclStringArray::grow(newSizes, newLowerBounds);
    }
};

TEST_F(memoryBound, ATextArrayHasRoomForBothBlocksWhileItsBlockIsCopied)
{
    setMegabytes(16);
    testProgram program("FOR I = 1 TO 2000000 STEP 64\nS$[I] = \"\"\nNEXT");
    testTask task(program);
    auto* array = new copiedTextArray(gstr("S$"));
    ASSERT_TRUE(task.variables().enter(array));
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::outOfMemory, task.error());
    EXPECT_GT(array->highest, 8 * megabyte);
    EXPECT_LE(array->highest, 16 * megabyte);
}

}
