/*
 * Runs small script programs and checks how IF, the loops, GOTO, GOSUB, ON and END steer them. The
 * tables hold program texts: one compares the variables left after the run, the other the error
 * number and the offset at which it is reported. The last two tests look into the task's run state
 * instead, to see which loop and call records remain after a jump, an END or a RETURN. Program
 * lines are separated by \n, and line numbers are needed just where something jumps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/scriptErrors.h"
#include "script/testTask.h"
#include "script/sclVariable.h"
#include "support/interpreterKey.h"

namespace {

// Runs a program and answers "error N at O" or the numbers of the variables asked for, "A=1 B=2".
std::string flowOutcomeOf(const char* text, const char* names)
{
    // Declared before the task that is built on it, so that it is destroyed after it.
    testProgram program(text);
    testTask task(program);
    task.limit = 10000;
    task.run();
    // Error numbers start at 0 and -1 means none, hence the comparison with >= 0. An error
    // replaces the whole list of variables, so a row that fails unexpectedly shows its number and
    // offset in the mismatch.
    if (task.error() >= 0)
        return "error " + std::to_string(task.error()) + " at " + std::to_string(task.errorOffset());
    std::string out;
    std::string list = names;
    size_t p = 0;
    // Splits the names at single spaces. For "S I" the first round takes "S" and sets p to 2; the
    // second finds no space, takes "I" up to the end and sets p to 4, past the size, which ends
    // the loop.
    while (p < list.size()) {
        size_t e = list.find(' ', p);
        if (e == std::string::npos)
            e = list.size();
        std::string name = list.substr(p, e - p);
        // Stays when the variable does not exist, so "A=-999" in a row says that the assignment to
        // A never ran. A program under test must therefore not compute -999 itself.
        double d = -999;
        sclVariable* v = task.findVariable(name.c_str(), static_cast<int32_t>(name.size()));
        if (v)
            v->getNumber(d);
        char number[32];
        // %g prints whole numbers without decimals, 55 and not 55.000000, which is the form the
        // expected texts use.
        std::snprintf(number, sizeof number, "%g", d);
        out += (out.empty() ? "" : " ") + name + "=" + number;
        p = e + 1;
    }
    return out;
}

TEST(sclFlowControl, Programs)
{
    struct {
        const char* name;
        const char* text;
        // Separated by one space, in the order in which the expected text lists them.
        const char* names;
        const char* expected;
    } cases[] = {
        {"counting loop", "S = 0\nFOR I = 1 TO 10\nS = S + I\nNEXT I", "S I", "S=55 I=11"},
        {"start beyond the limit runs once", "N = 0\nFOR I = 1 TO 5 STEP -1 : N = N + 1 : NEXT", "N I", "N=1 I=0"},
        {"counting down without a step", "N = 0\nFOR I = 5 TO 1\nN = N + 1\nNEXT", "N I", "N=5 I=0"},
        {"fractional step reaches its limit", "N = 0\nFOR X = 0 TO 0.3 STEP 0.1\nN = N + 1\nNEXT", "N", "N=4"},
        {"nested loops", "N = 0\nFOR I = 1 TO 3\nFOR J = 1 TO 4\nN = N + 1\nNEXT J\nNEXT I", "N", "N=12"},
        {"block IF", "IF 1 = 1 THEN\nA = 1\nELSE\nA = 2\nENDIF", "A", "A=1"},
        {"block IF false", "IF 1 = 2 THEN\nA = 1\nELSE\nA = 2\nENDIF", "A", "A=2"},
        {"ELSEIF that holds", "IF 1 = 2 THEN\nA = 1\nELSEIF 2 = 2 THEN\nA = 2\nELSEIF 3 = 3 THEN\nA = 3\nELSE\nA = 4\nENDIF", "A",
         "A=2"},
        {"nested IF in a skipped part", "IF 1 = 2 THEN\nIF 1 = 1 THEN\nA = 1\nELSE\nA = 2\nENDIF\nELSE\nA = 3\nENDIF", "A",
         "A=3"},
        {"block words in texts and remarks are passed over", "IF 1 = 2 THEN\nS$ = \"ENDIF\"\nREM ELSE\nA = 1\nENDIF\nB = 1",
         "A B", "A=-999 B=1"},
        {"single-line IF false skips only its statement", "IF 1 = 2 THEN X = 1 : Y = 2", "X Y", "X=-999 Y=2"},
        {"single-line IF true", "IF 1 = 1 THEN X = 1 : Y = 2", "X Y", "X=1 Y=2"},
        {"IF GOTO", "10 IF 1 = 1 GOTO 30\n20 A = 1\n30 B = 1", "A B", "A=-999 B=1"},
        {"WHILE block", "I = 0\nWHILE I < 5 DO\nI = I + 1\nENDDO", "I", "I=5"},
        {"single-line WHILE", "I = 0\nWHILE I < 3 DO I = I + 1\nJ = I", "J", "J=3"},
        {"WHILE false skips its body", "WHILE 1 = 2 DO\nA = 1\nENDDO\nB = 1", "A B", "A=-999 B=1"},
        {"REPEAT", "I = 0\nREPEAT\nI = I + 2\nUNTIL I >= 7", "I", "I=8"},
        {"GOSUB and RETURN", "10 GOSUB 100\n20 A = A + 1\n30 END\n100 A = 10\n110 RETURN", "A", "A=11"},
        {"ON GOTO", "10 K = 2\n20 ON K GOTO 100, 200\n30 END\n100 A = 1 : END\n200 A = 2", "A", "A=2"},
        {"ON GOTO out of range goes on", "10 K = 3\n20 ON K GOTO 100, 200\n30 A = 3 : END\n100 A = 1\n200 A = 2", "A", "A=3"},
        {"ON GOSUB", "10 ON 1 GOSUB 100\n20 A = A + 1 : END\n100 A = 5 : RETURN", "A", "A=6"},
        {"END in a loop", "FOR I = 1 TO 10\nIF I = 3 THEN END\nNEXT", "I", "I=3"},
        {"line numbers skipped by the loop", "10 S = 0\n20 FOR I = 1 TO 3\n30 S = S + I\n40 NEXT", "S", "S=6"},
        {"equal start and limit run once", "N = 0\nFOR I = 1 TO 1\nN = N + 1\nNEXT", "N I", "N=1 I=2"},
        {"a body that changes the variable changes the count", "N = 0\nFOR I = 1 TO 10\nI = I + 1\nN = N + 1\nNEXT", "N", "N=5"},
        {"ON with 0 falls through", "10 K = 0\n20 ON K GOTO 100, 200\n30 A = 3 : END\n100 A = 1\n200 A = 2", "A", "A=3"},
        {"ON with a fraction falls through", "10 K = 1.5\n20 ON K GOSUB 100, 200\n30 A = 3 : END\n100 A = 1\n200 A = 2", "A",
         "A=3"},
        {"the first true part of a chain runs, no other",
         "IF 1 = 1 THEN\nA = 1\nELSEIF 1 = 1 THEN\nA = 2\nELSE\nA = 3\nENDIF\nB = 1", "A B", "A=1 B=1"},
        {"an ELSEIF after a run ELSE part passes over the rest",
         "IF 1 = 2 THEN\nA = 1\nELSE\nA = 3\nELSEIF 1 = 1 THEN\nA = 4\nENDIF\nB = 1", "A B", "A=3 B=1"},
        {"THEN and a separator open a block", "IF 1 = 2 THEN : A = 1\nENDIF\nB = 1", "A B", "A=-999 B=1"},
        {"a false single-line IF passes over a misplaced word", "IF 1 = 2 THEN ENDIF\nB = 1", "B", "B=1"},
        {"a nested WHILE in a skipped body", "WHILE 1 = 2 DO\nWHILE 1 = 1 DO\nA = 1\nENDDO\nA = 2\nENDDO\nB = 1", "A B",
         "A=-999 B=1"},
        {"a single-line WHILE inside a skipped body", "WHILE 1 = 2 DO\nWHILE 1 = 1 DO A = 1\nENDDO\nB = 1", "A B", "A=-999 B=1"},
        {"a jump out of a loop leaves its record for the next NEXT",
         "10 N = 0\n20 FOR I = 1 TO 3\n30 N = N + 1 : GOTO 50\n40 NEXT\n50 NEXT", "N I", "N=3 I=4"},
        {"UNTIL after a jump out of a REPEAT loop uses its record",
         "10 I = 0\n20 REPEAT\n30 I = I + 1 : GOTO 50\n40 UNTIL 1 = 1\n50 UNTIL I = 4", "I", "I=4"},
    };
    // One side is a std::string, so the characters are compared and not the pointers.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, flowOutcomeOf(c.text, c.names)) << c.name;
}

// Offsets count characters from 0 over the whole text, a line end being one. In "IF 1 = 2 THEN\nA
// = 1" the missing ENDIF is reported at 19, the end of the text, while a missing DO is reported at
// 0, at its WHILE. The ON rows show that the whole target list is checked: ON 1 GOTO 10, 99 fails
// at 17, on the 99, although 10 is the target chosen.
TEST(sclFlowControl, Errors)
{
    const scriptErrorCase cases[] = {
        {"IF 1 THEN\nENDIF", sclError::booleanExpected, 3},
        {"IF 1 = 1\nA = 1", sclError::missingThen, 8},
        {"IF 1 = 2 THEN\nA = 1", sclError::missingEndif, 19},
        {"IF 1 = 2 THEN\nELSEIF 1 = 1 THEN A = 1\nENDIF", sclError::singleStatementAfterElseif, 32},
        {"IF 1 = 1 THEN ENDIF", sclError::misplacedEndif, 14},
        {"IF 1 = 1 THEN ELSE", sclError::misplacedElse, 14},
        {"IF 1 = 1 THEN REM x", sclError::misplacedRemark, 14},
        {"ELSE", sclError::elseWithoutIf, 0},
        {"ENDIF", sclError::endifWithoutIf, 0},
        {"IF 1 = 1 THEN\nELSE\nELSE\nENDIF", sclError::duplicateElse, 19},
        {"WHILE 1 = 1\nENDDO", sclError::missingDo, 0},
        {"WHILE 1 = 2 DO\nA = 1", sclError::missingEnddo, 20},
        {"ENDDO", sclError::enddoWithoutDo, 0},
        {"UNTIL 1 = 1", sclError::untilWithoutRepeat, 0},
        {"FOR I = 1\nNEXT", sclError::missingTo, 9},
        {"FOR I$ = 1 TO 2", sclError::numericalVariableExpected, 4},
        {"FOR I 1 TO 2", sclError::assignmentOperatorExpected, 6},
        {"FOR I = 1 TO \"a\"", sclError::numberExpected, 13},
        {"FOR I = 1 TO 2 STEP 0", sclError::illegalValue, 20},
        {"NEXT", sclError::nextWithoutFor, 0},
        {"FOR J = 1 TO 2\nFOR I = 1 TO 2\nNEXT J", sclError::wrongNextVariable, 35},
        {"GOTO 10.5", sclError::illegalLineNumber, 5},
        {"GOTO 99", sclError::unknownLineNumber, 5},
        {"RETURN", sclError::returnWithoutGosub, 0},
        {"10 ON 1 GOTO 10, 99", sclError::unknownLineNumber, 17},
        {"ON 1\n", sclError::missingGotoOrGosub, 4},
        {"END 1", sclError::misplacedValue, 4},
        {"DO", sclError::doWithoutWhile, 0},
        {"STEP", sclError::stepWithoutFor, 0},
        {"THEN", sclError::thenWithoutIf, 0},
        {"TO", sclError::toWithoutFor, 0},
        {"IF 1 = 1 THEN\nELSE\nELSEIF 1 = 1 THEN\nENDIF", sclError::duplicateElse, 19},
        {"IF 1 = 1 THEN\nELSE\nA = 1", sclError::missingEndif, 24},
        {"A = 1\nELSEIF 1 = 1 THEN\nENDIF", sclError::elseWithoutIf, 6},
        {"IF 1 = 1 THEN ELSEIF", sclError::misplacedElseif, 14},
        {"WHILE 1 = 1 DO ENDDO", sclError::misplacedEnddo, 15},
        {"IF 1 = 1 THEN UNTIL 1 = 1", sclError::misplacedUntil, 14},
        {"IF 1 = 2 THEN\nELSEIF 1 = 1\nENDIF", sclError::missingThen, 26},
        {"IF 1 = 2 THEN\nELSEIF 1 THEN\nENDIF", sclError::booleanExpected, 21},
        {"WHILE 1 DO\nENDDO", sclError::booleanExpected, 6},
        {"REPEAT\nUNTIL 1", sclError::booleanExpected, 13},
        {"FOR I = \"a\" TO 2", sclError::typeMismatch, 6},
        {"FOR I = 1 TO 2 STEP \"a\"", sclError::numberExpected, 20},
        {"10 ON \"a\" GOTO 10", sclError::numberExpected, 6},
        {"10 ON 1 THEN 10", sclError::thenWithoutIf, 8},
        {"GOTO -1", sclError::illegalLineNumber, 5},
        {"10 GOTO 10 TO", sclError::toWithoutFor, 11},
        {"10 ON 3 GOSUB 10, 10.5", sclError::illegalLineNumber, 18},
        {"FOR I = 1 TO 2\nNEXT I J", sclError::syntaxError, 22},
        {"FOR I = 1 TO 2\nNEXT X", sclError::wrongNextVariable, 20},
    };
    // Each call builds a new task and hands over its ownership, so no loop record or error of an
    // earlier program is left in it.
    expectScriptErrors(cases, [](testProgram& program) {
        auto task = std::make_unique<testTask>(program);
        task->limit = 1000;
        return task;
    });
}

TEST(sclFlowControl, RecordsOutliveJumpsAndEnd)
{
    // Each loop is left by a jump or by END; its record stays until the task goes (ASan checks
    // that the task's end frees them).
    testProgram program("10 GOSUB 20\n20 FOR I = 1 TO 3\n30 WHILE 1 = 1 DO\n40 REPEAT\n"
                        "50 IF 1 = 1 THEN\n60 GOTO 80\n70 NEXT\n80 END");
    testTask task(program);
    EXPECT_EQ(1, task.run());
    // END stops the program without complaint, although the text has no ENDDO, UNTIL or ENDIF for
    // what is open.
    EXPECT_EQ(-1, task.error());
    const sclRunState& run = sclRunStateOf(task, testInterpreterKey());
    EXPECT_EQ(1u, run.gosubStack.size());
    EXPECT_EQ(1u, run.forStack.size());
    EXPECT_EQ(1u, run.doStack.size());
    EXPECT_EQ(1u, run.repeatStack.size());
    EXPECT_EQ(1, run.ifDepth);
}

// Calls a subroutine from outside the running program text, and checks that the task is afterwards
// as it was before the call, apart from what the subroutine assigned.
TEST(sclFlowControl, RuntimeSubroutineReturns)
{
    testProgram program("10 A = 1\n20 B = 2 : RETURN\n30 C = 3");
    testTask task(program);
    // A reference to the task's own state, so the position set below is the one that runSubroutine
    // finds, and the checks after the call see what it left.
    sclRunState& run = sclRunStateOf(task, testInterpreterKey());
    // Skips "10 " and points at A = 1, a place distinct from the subroutine, so that a position
    // not restored would show.
    const char* caller = program.code.data + 3;
    run.readPosition = caller;
    // Searched in the program's own text, since the read position points into that copy and not
    // into the literal above. It starts behind the line number 20.
    const char* subroutine = std::strstr(program.code.data, "B = 2");
    EXPECT_EQ(sclTask::subroutineReturned, task.runSubroutine(subroutine));
    EXPECT_EQ(caller, run.readPosition);
    // RETURN has taken the call's record off again.
    EXPECT_TRUE(run.gosubStack.empty());
    EXPECT_NE(nullptr, task.findVariable("B", 1));
    // C stands behind the RETURN and A at the caller's place. Neither exists, so the run began at
    // the given position and went no further than RETURN.
    EXPECT_EQ(nullptr, task.findVariable("C", 1));
    EXPECT_EQ(nullptr, task.findVariable("A", 1));
}

}
