/*
 * Runs small SCL programs through a test task and checks what they leave behind: the result of
 * run(), the error number and offset, the variables, the reports and the journal. Text goes into a
 * testProgram, a testTask is built on it, and run() executes it. runProgram does these steps and
 * hands back both objects, so that variables can be read after the run; tests that must set
 * something first, such as a stop count, arguments or a driver, build the pair themselves. A
 * result of 0 covers script errors, stop requests and internal faults alike, and error() stays at
 * -1 for the last two.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/garray.h"
#include "drivers/jserialPort.h"
#include "stationobjects/g2device.h"
#include "support/interpreterKey.h"
#include "support/numericLocale.h"
#include "script/gargument.h"
#include "script/sclKeywordTable.h"
#include "script/sclVariable.h"
#include "support/recordingJournal.h"
#include "testTask.h"

using enum sclCategory;

namespace {

// Members are destroyed in reverse order, so the task goes before the program it was built on.
// Both live on the heap, which keeps their addresses the same when a ran is moved.
struct ran {
    std::unique_ptr<testProgram> program;
    std::unique_ptr<testTask> task;
    int result;
};

// The limit must be set before the run. With the default of 0 the loops in these tests run to
// their end, while a positive limit such as 2 ends the run with an error.
ran runProgram(const char* text, int32_t limit = 0)
{
    ran r;
    r.program = std::make_unique<testProgram>(text);
    r.program->limit = limit;
    r.task = std::make_unique<testTask>(*r.program);
    r.result = r.task->run();
    return r;
}

double numberOf(testTask& task, const char* name) { return task.numberOf(name); }

std::string textOf(testTask& task, const char* name)
{
    sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::strlen(name)));
    gstr s;
    if (!v || !v->getString(s))
        return "<none>";
    return s.isNull() ? "<null>" : std::string(s.data, s.length);
}

TEST(sclTask, EmptyProgramEndsAfterOneTurn)
{
    testProgram program("");
    testTask task(program);
    // Far beyond the single statement expected: a run that failed to end by itself would be
    // stopped here and fail the count below instead of hanging.
    task.stopAfter = 100;
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(1, task.statements);
    EXPECT_EQ(-1, task.error());
}

TEST(sclTask, InstructionLimitCountsStatementsAndEmptyLines)
{
    // Each assignment reads its own end of line; the third turn finds no instruction left.
    ran r = runProgram("A=1\nB=2\nC=3", 2);
    EXPECT_EQ(0, r.result);
    EXPECT_EQ(sclError::instructionLimitExceeded, r.task->error());
    // Offsets count from 0 over the whole text, line ends included: A=1 and its line end take 0 to
    // 3, B=2 and its own take 4 to 7, so C stands at 8.
    EXPECT_EQ(8, r.task->errorOffset());
    EXPECT_EQ(2, numberOf(*r.task, "B"));
    // An empty line costs a turn; a negative limit never runs out.
    EXPECT_EQ(sclError::instructionLimitExceeded, runProgram("A=1\n\nB=2", 2).task->error());
    EXPECT_EQ(-1, runProgram("A=1\n\nB=2", -1).task->error());
}

TEST(sclTask, StopRequestEndsTheRunBeforeTheNextStatement)
{
    testProgram program("A=1\nB=2\nC=3");
    testTask task(program);
    task.stopAfter = 2;
    EXPECT_EQ(0, task.run());
    // The result of 0 alone looks like a failure; the error number left at -1 is what tells a
    // requested stop from a script error.
    EXPECT_EQ(-1, task.error());
    EXPECT_EQ(2, numberOf(task, "B"));
    EXPECT_EQ(nullptr, task.findVariable("C", 1));
}

TEST(sclTask, ScriptErrorsAtTheirPlaces)
{
    // The offset is not simply where reading stopped. An unclosed quote is reported at its opening
    // quote, a number too large at its first digit and a type mismatch at the equals sign. A wrong
    // subscript is reported at the name when read as a value (Y at 10) but at the bracket when it
    // is the target (7, after A at 6).
    struct {
        const char* name;
        const char* text;
        int32_t error;
        long offset;
    } cases[] = {
        {"name followed by a carriage return", "A\r= 1", sclError::illegalCharacter, 0},
        {"character that starts no token", "X = 1 ! 2", sclError::illegalCharacter, 6},
        {"character above 127", "X = \xE9", sclError::illegalCharacter, 4},
        {"apostrophe", "'comment", sclError::illegalCharacter, 0},
        {"backslash followed by text", "A = 1 \\ x\n", sclError::misplacedLineContinuation, 6},
        {"unclosed quote", "X$ = \"abc\nY = 1", sclError::unmatchedStringDelimiter, 5},
        {"quote unclosed at the end", "X$ = \"abc", sclError::unmatchedStringDelimiter, 5},
        {"no digit after the point", "X = 5.", sclError::digitExpected, 6},
        {"second decimal point", "X = 1.2.3", sclError::misplacedDecimalPoint, 7},
        {"second exponent", "X = 1E3E4", sclError::misplacedExponent, 7},
        {"digit outside binary", "X = %102", sclError::illegalBinaryDigit, 7},
        {"character after a number", "X = 12!", sclError::illegalCharacter, 6},
        {"name after a number", "X = 12AB", sclError::binaryOperatorExpected, 6},
        {"number too large", "X = 1E999", sclError::overflow, 4},
        {"no assignment", "A 5", sclError::assignmentOperatorExpected, 2},
        {"text into a number", "A = \"x\"", sclError::typeMismatch, 2},
        {"number into a text", "A$ = 1", sclError::typeMismatch, 3},
        {"number into a truth value", "A% = 1", sclError::typeMismatch, 3},
        {"plain variable with a subscript", "Y = 1\nX = Y[1]", sclError::identifierIsNotAnArray, 10},
        {"plain variable called", "Y = 1\nX = Y(1)", sclError::identifierIsNotAFunction, 10},
        {"subscript on a plain target", "A = 1\nA[1] = 2", sclError::misplacedArraySubscript, 7},
        {"subscript without a name", "[1] = 2", sclError::missingArrayName, 0},
        {"separator at the end of a line", "A=1:\nB=2", sclError::misplacedCommandSeparator, 3},
        {"separator and blanks at the end", "A=1:  ", sclError::misplacedCommandSeparator, 3},
        {"separator at the start of a line", ":A=1", sclError::misplacedCommandSeparator, 0},
        {"literal as a statement", "\"a\"", sclError::commandOrAssignmentExpected, 0},
        {"operator as a statement", "* 2", sclError::commandOrAssignmentExpected, 0},
        {"nothing after the assignment", "A =", sclError::valueExpected, 3},
        {"comma after the value", "A = 1, 2", sclError::misplacedParameterSeparator, 5},
        {"duplicate line number", "10 A=1\n10 B=2", sclError::duplicateLineNumber, 7},
        {"line number with a point", "1.5 A=1", sclError::illegalLineNumber, 0},
        {"two line numbers", "10 20 A=1", sclError::commandOrAssignmentExpected, 3},
    };
    for (const auto& c : cases) {
        ran r = runProgram(c.text);
        EXPECT_EQ(0, r.result) << c.name;
        EXPECT_EQ(c.error, r.task->error()) << c.name;
        EXPECT_EQ(c.offset, r.task->errorOffset()) << c.name;
    }
}

TEST(sclTask, LinesRunAgainFollowWhatChangedSince)
{
    // Y is first met in a branch that does not run (no variable yet), then made by the next
    // line: the branch's second turn reads the variable.
    ran later = runProgram("FOR I = 1 TO 2\nIF I = 2 THEN X = Y\nY = 5\nNEXT I");
    EXPECT_EQ(-1, later.task->error());
    EXPECT_EQ(5, numberOf(*later.task, "X"));
    // Literals first passed over in a skipped branch, then read when it runs.
    ran literals = runProgram("FOR I = 1 TO 2\nIF I = 2 THEN X = $FF + 2.5E1 : S$ = \"ab\" + \"\"\nNEXT I");
    // $FF is 255 and 2.5E1 is 25, which makes 280.
    EXPECT_EQ(280, numberOf(*literals.task, "X"));
    EXPECT_EQ("ab", textOf(*literals.task, "S$"));
    // The same line reads its variables' new values at every turn.
    ran turns = runProgram("FOR I = 1 TO 3\nT = T * 10 + I : U$ = U$ + \"x\"\nNEXT I");
    // T goes 1, 12, 123: a value kept from an earlier turn would show as a wrong digit.
    EXPECT_EQ(123, numberOf(*turns.task, "T"));
    EXPECT_EQ("xxx", textOf(*turns.task, "U$"));
    // Returns and loop bodies land in the middle of lines.
    ran middle =
        runProgram("10 X = X + 1 : GOSUB 100 : Y = Y + X\n20 IF X < 3 THEN GOTO 10\n30 FOR I = 1 TO 3 : A = A + I : NEXT I\n"
                   "40 END\n100 Z = Z + X : RETURN");
    EXPECT_EQ(-1, middle.task->error());
    EXPECT_EQ(6, numberOf(*middle.task, "Y"));
    EXPECT_EQ(6, numberOf(*middle.task, "Z"));
    EXPECT_EQ(6, numberOf(*middle.task, "A"));
    // Parts and statements passed over at one turn run at another, and the other way round.
    ran parts = runProgram("FOR I = 1 TO 4\nIF I = 1 THEN\nA = A + 1\nELSEIF I = 2 THEN\nB = B + 1\nELSE\n"
                           "IF I = 3 THEN\nC = C + 1\nENDIF\nENDIF\nIF I > 2 THEN D = D + I : E = E + 1\nNEXT I");
    EXPECT_EQ(-1, parts.task->error());
    // Turn 1 takes THEN, turn 2 ELSEIF, and turns 3 and 4 both reach ELSE, where the inner IF lets
    // only 3 through. So A, B and C each count one turn, and D adds 3 and 4.
    EXPECT_EQ(1, numberOf(*parts.task, "A"));
    EXPECT_EQ(1, numberOf(*parts.task, "B"));
    EXPECT_EQ(1, numberOf(*parts.task, "C"));
    EXPECT_EQ(7, numberOf(*parts.task, "D"));
    EXPECT_EQ(4, numberOf(*parts.task, "E")) << "the statement after \":\" is not THEN's";
    // A second run of the same task reads the text afresh and finds the variables it left
    // (X goes from 3 to 4 and the loop ends at once).
    EXPECT_EQ(1, middle.task->run());
    // Y was 6 and X is now 4, so the single pass gives 10. Had the variables been cleared between
    // the runs, Y would be 6 again.
    EXPECT_EQ(10, numberOf(*middle.task, "Y"));
}

TEST(sclTask, ErrorsOnALineRunAgainKeepTheirNumbersAndPlaces)
{
    // The faulty statement fails only at the second turn, after the line has already been passed
    // over or run once. The division shows the second kind: 10 / (2 - 1) works at turn 1, and turn
    // 2 divides by 0.
    struct {
        const char* text;
        const char* at; // where the error is reported: the first place of this text
        int32_t error;
    } cases[] = {
        {"FOR I = 1 TO 2\nIF I = 2 THEN X = 1E999\nNEXT I", "1E999", sclError::overflow},
        {"FOR I = 1 TO 2\nIF I = 2 THEN A# = 1\nNEXT I", "# =", sclError::illegalCharacter},
        {"FOR I = 1 TO 2\nIF I = 2 THEN X$ = \"abc\nNEXT I", "\"abc", sclError::unmatchedStringDelimiter},
        {"FOR I = 1 TO 2\nIF I = 2 THEN X = 1.2.3\nNEXT I", ".3", sclError::misplacedDecimalPoint},
        {"FOR I = 1 TO 2\nX = 10 / (2 - I)\nNEXT I", "/ (", sclError::divisionByZero},
        {"FOR I = 1 TO 2\nIF I = 2 THEN X = \"a\"\nNEXT I", "= \"a", sclError::typeMismatch},
        {"10 FOR I = 1 TO 2\n20 IF I = 2 THEN GOTO 40\n30 NEXT I", "40", sclError::unknownLineNumber},
    };
    for (const auto& c : cases) {
        ran r = runProgram(c.text);
        EXPECT_EQ(c.error, r.task->error()) << c.text;
        // strstr finds the first match, so each search text must be long enough not to occur
        // earlier: a lone equals sign would match the one in the FOR line. For 1E999 the FOR line
        // takes offsets 0 to 14 and the literal starts at 33.
        EXPECT_EQ(static_cast<long>(std::strstr(c.text, c.at) - c.text), r.task->errorOffset()) << c.text;
        EXPECT_EQ(2, numberOf(*r.task, "I")) << c.text;
    }
}

TEST(sclTask, AssignmentsAndLines)
{
    // Packs the forms a line may take: names in either case, a backslash that joins the next line
    // to this one (N = 1 + 2), blanks before a line number, and a line without a number. In T% = 1
    // = 1 the first equals sign assigns and the second compares.
    ran r = runProgram("10 a$ = \"x\" : B$ = A$\n"
                       "20 N = 1 \\\n   + 2 : M = N\n"
                       "   30 X = Y : X$ = Y$\n"
                       "T% = 1 = 1\n"
                       "H = $FF : O = &17 : P = .5 : E = 1E3 : S$ = \"\"");
    EXPECT_EQ(1, r.result);
    EXPECT_EQ(-1, r.task->error());
    EXPECT_EQ("x", textOf(*r.task, "B$"));
    EXPECT_EQ("x", textOf(*r.task, "A$"));
    EXPECT_EQ(3, numberOf(*r.task, "M"));
    EXPECT_EQ(0, numberOf(*r.task, "Y"));
    // Y$ was never assigned, so it reads as a null string, and the assignment carries the null
    // over to X$ without an error.
    EXPECT_EQ("<null>", textOf(*r.task, "X$"));
    EXPECT_EQ("<null>", textOf(*r.task, "Y$"));
    int32_t t = 0;
    ASSERT_NE(nullptr, r.task->findVariable("t%", 2));
    // getBoolean returns whether it could deliver a value; the value itself arrives in t.
    EXPECT_EQ(1, r.task->findVariable("t%", 2)->getBoolean(t));
    EXPECT_EQ(1, t);
    EXPECT_EQ(255, numberOf(*r.task, "H"));
    // The & prefix reads octal digits: 1 * 8 + 7 = 15.
    EXPECT_EQ(15, numberOf(*r.task, "O"));
    EXPECT_EQ(0.5, numberOf(*r.task, "P"));
    EXPECT_EQ(1000, numberOf(*r.task, "E"));
    EXPECT_EQ("", textOf(*r.task, "S$"));
    // The refused assignment leaves the variable as it was.
    ran refused = runProgram("A$ = \"keep\"\nA$ = 1");
    EXPECT_EQ("keep", textOf(*refused.task, "A$"));
}

TEST(sclTask, VariablesByName)
{
    testProgram program("X = 1");
    testTask task(program);
    // getVariable makes a variable that does not exist yet, with the kind its suffix gives: 1 for
    // $, 4 for %, 2 for a plain name. findVariable only looks and gives null when there is none.
    sclVariable* upper = task.getVariable(gstr("ABC$"));
    EXPECT_EQ(upper, task.getVariable(gstr("abc$")));
    EXPECT_EQ(1, upper->getType());
    EXPECT_EQ(4, task.getVariable(gstr("F%"))->getType());
    EXPECT_EQ(2, task.getVariable(gstr("N"))->getType());

    // The name of a keyword, in either case, is passed over without an error and no variable is
    // made.
    task.setNumericalVariable(gstr("PRINT"), 3);
    task.setNumericalVariable(gstr("print"), 3);
    EXPECT_EQ(nullptr, task.findVariable("PRINT", 5));

    // The setter's kind wins over the name's suffix; an existing variable keeps its kind.
    task.setBooleanVariable(gstr("N"), 1);
    // Starts at -1 so that the 0 below can only have come from getNumber. N was made as a number
    // above, and the refused boolean 1 leaves its 0 untouched.
    double n = -1;
    EXPECT_EQ(1, task.findVariable("N", 1)->getNumber(n));
    EXPECT_EQ(0, n);
    task.setStringVariable(gstr("PLAIN"), gstr("t"));
    EXPECT_EQ(1, task.findVariable("PLAIN", 5)->getType());
    EXPECT_EQ("t", textOf(task, "plain"));
}

TEST(sclTask, ArgumentsBecomeVariablesOfTheirValuesKind)
{
    gptrArray<gargument> arguments;
    // Takes the setter as a callable because each argument gets a value of another kind; the kind
    // is decided by the setter called, not by the argument's name.
    auto add = [&](const char* name, auto set) {
        auto* a = new gargument;
        a->name = name;
        set(a->value);
        arguments.append(a);
    };
    add("COUNT", [](sclValue& v) { v.setNumber(4); });
    add("NAME$", [](sclValue& v) { v.setString(gstr("n")); });
    add("PRINT", [](sclValue& v) { v.setNumber(1); });
    add("ODD", [](sclValue& v) { v.setString(gstr("text in a plain name")); });
    testProgram program("R = COUNT * 2");
    testTask task(program, &arguments);
    EXPECT_EQ(1, task.run());
    EXPECT_EQ(8, numberOf(task, "R"));
    EXPECT_EQ("n", textOf(task, "NAME$"));
    EXPECT_EQ(nullptr, task.findVariable("PRINT", 5));
    EXPECT_EQ(1, task.findVariable("ODD", 3)->getType());
}

// A kind that has no user: the base task's stubs throw internal faults.
class userlessTask : public testTask {
public:
    using testTask::testTask;
    // Goes past testTask's own printing to the base version, which throws when called.
    int doPrint(int32_t kind, const gstr& text) override { return sclTask::doPrint(kind, text); }
};

TEST(sclTask, InternalFaultsAreJournaledAndEndTheRun)
{
    recordingJournal journal;
    testProgram program("A = 1\nPRINT 1\nB = 1");
    userlessTask task(program);
    EXPECT_EQ(0, task.run());
    // An internal fault is no script error: the number stays at -1, and the only trace is the
    // journal entry checked below.
    EXPECT_EQ(-1, task.error());
    auto entries = journal.snapshot();
    ASSERT_EQ(1u, entries.size());
    EXPECT_NE(std::string::npos, entries[0].text.find("TEST")) << entries[0].text;
    EXPECT_NE(std::string::npos, entries[0].text.find("sclTask::doPrint() was called")) << entries[0].text;
    EXPECT_EQ(1, numberOf(task, "A"));
    EXPECT_EQ(nullptr, task.findVariable("B", 1));
}

// A task that cannot serve a statement (a program run for another console cannot show a
// dialog yet) stops the program there and journals it once per program.
class dialogLessTask : public testTask {
public:
    using testTask::testTask;
    // The exception carries the keyword's name, which the journal line then quotes.
    int32_t doDialog(sclDialog&) override { throw sclMissingKeyword{"DIALOG"}; }
};

TEST(sclTask, KeywordsNotBuiltYetAreJournaledInFrenchOncePerProgram)
{
    recordingJournal journal;
    testProgram every5s("A = 1\nV = 0\nSLIST \"\", V, 3, \"pear\", \"apple\"\nDIALOG\nB = 1", "CYCLIQUE");
    testProgram other("X = 1\nV = 0\nSLIST \"\", V, 3, \"pear\"\nDIALOG", "AUTRE");
    // Each turn builds a new task on the same program. One entry for all three runs shows that the
    // note of having journaled it outlives the task, while the other program still gets an entry
    // of its own.
    for (int run = 0; run < 3; ++run) {
        dialogLessTask task(every5s);
        EXPECT_EQ(0, task.run());
        EXPECT_EQ(-1, task.error());
        EXPECT_EQ(1, numberOf(task, "A"));
        EXPECT_EQ(nullptr, task.findVariable("B", 1));
    }
    dialogLessTask otherTask(other);
    EXPECT_EQ(0, otherTask.run());
    auto entries = journal.snapshot();
    ASSERT_EQ(2u, entries.size());
    // The journal's texts are in the system's code page: \xAB and \xBB are the guillemets,
    // \xE9 is an e with an acute accent.
    EXPECT_EQ("Le programme SCL \xab\xa0"
              "CYCLIQUE\xa0\xbb utilise le mot-cl\xE9 DIALOG, qui n'est pas encore disponible "
              "dans cette console\xa0: il s'arr\xEAte l\xE0.",
              entries[0].text);
    // The literal is cut after \xa0 because a hexadecimal escape takes in every hex digit that
    // follows: the A of the name would become part of it.
    EXPECT_NE(std::string::npos, entries[1].text.find("\xab\xa0"
                                                      "AUTRE\xa0\xbb utilise le mot-cl\xE9 DIALOG,"))
        << entries[1].text;
    EXPECT_EQ(journalFaultKind, entries[0].kind);
}

TEST(sclTask, SubroutineRunsToTheEndAndRestoresThePosition)
{
    testProgram program("A = 1\nB = 2");
    testTask task(program);
    program.indexLineNumbers();
    // Sets a read position the subroutine has to give back: offset 3 lies within the first line,
    // and B = 2 starts at 6. Only that second line runs, which is why A never comes to exist.
    task.readArgumentsFrom(program.code.data + 3);
    EXPECT_EQ(1, task.runSubroutine(program.code.data + 6));
    EXPECT_EQ(program.code.data + 3, sclRunStateOf(task, testInterpreterKey()).readPosition);
    EXPECT_EQ(2, numberOf(task, "B"));
    EXPECT_EQ(nullptr, task.findVariable("A", 1));
    // Offset 4 is the 1 of the first line, a literal where a statement must start. The error comes
    // back as sclTask::stopped, not as 0.
    EXPECT_EQ(sclTask::stopped, task.runSubroutine(program.code.data + 4));
    EXPECT_EQ(sclError::commandOrAssignmentExpected, task.error());
}

TEST(sclTask, ErrorReportNamesTheProgram)
{
    ran r = runProgram("X = 1\nY = X / 0");
    ASSERT_EQ(1u, r.task->reports.size());
    EXPECT_EQ(sclError::divisionByZero, r.task->reports[0].number);
    // The first line and its end take 0 to 5 and Y stands at 6, which puts the division sign at
    // 12. The error is placed at the operator, not at the zero.
    EXPECT_EQ(12, r.task->reports[0].offset);
    EXPECT_EQ("Il y a eu l'erreur suivante dans le programme SCL \xab\xa0TEST\xa0\xbb\xa0:\n\n\tDivision by zero",
              r.task->reports[0].message);
}

TEST(sclTask, NumberLiteralsIgnoreTheUsersLocale)
{
    numericLocaleScope locale;
    if (!locale.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // A conversion that followed a decimal-comma locale would stop at the point and read 1.5 as 1.
    ran r = runProgram("X = 1.5 : Y = 2E-1");
    EXPECT_EQ(-1, r.task->error());
    EXPECT_EQ(1.5, numberOf(*r.task, "X"));
    EXPECT_EQ(0.2, numberOf(*r.task, "Y"));
}

TEST(sclTask, DriverProgramReachesOnlyItsOwnDriverAndPort)
{
    jserialPort port;
    g2device device;
    device.port = &port;
    testProgram program("");
    testTask task(program);
    EXPECT_EQ(1, task.isAllowedInDriverProgram(registerValueCategory, testInterpreterKey()));
    // From here on the task is tied to one driver. The register value category, allowed just
    // above, is refused below, while the common and driver object categories are open to it.
    task.setDriver(&device);
    EXPECT_EQ(&port, task.findPort(gstr("")));
    EXPECT_EQ(nullptr, task.findPort(gstr("/dev/ttyS0")));
    EXPECT_EQ(&device, task.findDriver(&port, gstr("")));
    EXPECT_EQ(nullptr, task.findDriver(&port, gstr("OTHER")));
    EXPECT_EQ(nullptr, task.findPortDriver(&port, gstr("")));
    EXPECT_EQ(1, task.isAllowedInDriverProgram(commonCategory, testInterpreterKey()));
    EXPECT_EQ(0, task.isAllowedInDriverProgram(registerValueCategory, testInterpreterKey()));
    EXPECT_EQ(0, task.isAllowedInDriverProgram(registerStatementCategory, testInterpreterKey()));
    EXPECT_EQ(1, task.isAllowedInDriverProgram(driverObjectValueCategory, testInterpreterKey()));
}

TEST(sclTask, TasksOnSeveralThreadsShareTheTokensAndKeywords)
{
    // Run alone, the threads also race to build the keyword table on its first use.
    std::vector<double> results(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] {
            // Each thread has a program and a task of its own and writes only its own element of
            // results, so the test itself needs no lock. A run that fails leaves that element at
            // 0, which the last check catches.
            testProgram program("S = 0 : N = 0\nWHILE N < 200 DO\nN = N + 1 : S = S + N * 2\nENDDO");
            testTask task(program);
            if (task.run() == 1)
                task.findVariable("S", 1)->getNumber(results[t]);
        });
    // Joining before the results are read makes the threads' writes visible here.
    for (std::thread& t : threads)
        t.join();
    // N runs from 1 to 200 and S adds twice each value: 2 * (200 * 201 / 2) = 40200.
    for (double r : results)
        EXPECT_EQ(40200, r);
}

}
