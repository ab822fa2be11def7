// A line run again runs from its compiled form: it must give what reading its text gives, the
// same values and the same errors at the same places, whether the error comes on its first
// pass or on a later one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/interpreterKey.h"
#include "testTask.h"

namespace {

// The error's offset from the start of the failing line.
long offsetInLine(const char* text, const testTask& task, const char* line)
{
    const char* at = std::strstr(text, line);
    return at ? task.errorOffset() - (at - text) : -1;
}

// Runs text from its compiled forms, then by reading it, and expects the same end, the same
// error at the same place and the same values of the variables named (separated by spaces).
// The error of the compiled run is returned for the caller's own expectation.
int32_t expectRunsAsItReads(const std::string& text, const std::string& variables)
{
    testProgram program(text.c_str());
    testTask compiled(program);
    int ended = compiled.run();
    sclTask::compileLines = false;
    testTask reading(program);
    int readEnded = reading.run();
    sclTask::compileLines = true;
    EXPECT_EQ(readEnded, ended);
    EXPECT_EQ(reading.error(), compiled.error());
    EXPECT_EQ(reading.errorOffset(), compiled.errorOffset());
    for (size_t at = 0; at < variables.size();) {
        size_t end = variables.find(' ', at);
        std::string name = variables.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_EQ(reading.numberOf(name.c_str()), compiled.numberOf(name.c_str())) << name;
        at = end == std::string::npos ? variables.size() : end + 1;
    }
    return compiled.error();
}

TEST(sclCompiledForms, ExpressionsGiveTheSameValueOnEveryPass)
{
    // Each expression once, then the same text on three passes of a loop; the literals and
    // variables it reads do not change between passes.
    const char* expressions[] = {
        "7 / 2 - 3 * (1 - 4)", "-2 ^ 2",        "2 ^ -1 * 4",          "- (3 - 5) * 2", "2 ^ 3 ^ 2",          "(-8) ^ 3",
        "10 / 4 ^ 0.5",        "A * B - A / B", "5 XOR 3 OR 8 AND 12", "0.1 * 3 - 0.3", "1E300 * 1E-300 + A", "+A - (-B)",
    };
    for (const char* e : expressions) {
        SCOPED_TRACE(e);
        std::string assignment = "X = " + std::string(e) + "\n";
        std::string once = "A = 1.5\nB = -0.25\n" + assignment;
        std::string looped = "A = 1.5\nB = -0.25\nFOR K = 1 TO 3\n" + assignment + "NEXT K\n";
        testProgram first(once.c_str()), later(looped.c_str());
        testTask a(first), b(later);
        ASSERT_EQ(1, a.run());
        ASSERT_EQ(1, b.run());
        EXPECT_EQ(a.numberOf("X"), b.numberOf("X"));
    }

    const char* conditions[] = {
        "0.1 + 0.2 = 0.3", "NOT (1 = 2) AND 3 > 2", "A% XOR B%", "NOT (A% = B%) OR 2 <= 1", "A% <> B% AND A%", "3 >= 3 = (2 < 1)",
        "NOT NOT B%",      "-1 < -0.5 XOR 2 > 1",   "NOT 1 = 2",
    };
    for (const char* c : conditions) {
        SCOPED_TRACE(c);
        std::string assignment = "Y% = " + std::string(c) + "\n";
        std::string once = "A% = 1 = 1\nB% = 1 = 2\n" + assignment;
        std::string looped = "A% = 1 = 1\nB% = 1 = 2\nFOR K = 1 TO 3\n" + assignment + "NEXT K\n";
        testProgram first(once.c_str()), later(looped.c_str());
        testTask a(first), b(later);
        // NOT takes a truth value: NOT 1 fails, the same way each time.
        EXPECT_EQ(a.run(), b.run());
        EXPECT_EQ(a.error(), b.error());
        if (a.error() >= 0) {
            EXPECT_EQ(offsetInLine(once.c_str(), a, assignment.c_str()), offsetInLine(looped.c_str(), b, assignment.c_str()));
        }
        EXPECT_EQ(a.truthOf("Y%"), b.truthOf("Y%"));
    }
}

TEST(sclCompiledForms, LoopsReadTheirVariablesAfresh)
{
    testProgram program("S = 0\nC = 0\nFOR I = 1 TO 100\nS = S + I * 2 - 1\nFOR J = 1 TO 10 STEP 3\n"
                        "IF J > 5 THEN C = C + 1\nNEXT J\nNEXT I\nW = 0\nWHILE W < 7 DO W = W + 2\n");
    testTask task(program);
    ASSERT_EQ(1, task.run());
    EXPECT_EQ(10000, task.numberOf("S"));
    EXPECT_EQ(200, task.numberOf("C"));
    EXPECT_EQ(8, task.numberOf("W"));
    EXPECT_EQ(101, task.numberOf("I"));
}

TEST(sclCompiledForms, AnErrorOnALaterPassIsTheErrorOfAFirstPass)
{
    struct row {
        const char* firstPass; // the failing values from the start
        const char* laterPass; // the same line, failing only after it ran without error
        const char* line;
        int32_t error;
        const char* variable = nullptr; // a number that both passes leave the same
        double value = 0;
    };
    const row rows[] = {
        {"I = 0\nX = 6 / I\n", "FOR I = 3 TO 0 STEP -1\nX = 6 / I\nNEXT I\n", "X = 6 / I", sclError::divisionByZero},
        {"X = 1E300\nX = X * 1E10 + 1\n", "X = 1E280\nFOR I = 1 TO 9\nX = X * 1E10 + 1\nNEXT I\n", "X = X * 1E10 + 1",
         sclError::overflow},
        {"I = 1\nY = (I - 2) ^ 0.5\n", "FOR I = 3 TO 1 STEP -1\nY = (I - 2) ^ 0.5\nNEXT I\n", "Y = (I - 2) ^ 0.5",
         sclError::illegalValue},
        {"I = 3\nY = (2 - I) OR 1\n", "FOR I = 1 TO 3\nY = (2 - I) OR 1\nNEXT I\n", "Y = (2 - I) OR 1", sclError::illegalValue},
        {"I = 0\nIF 1 / I > 0 THEN Z = 1\n", "FOR I = 2 TO 0 STEP -1\nIF 1 / I > 0 THEN Z = 1\nNEXT I\n",
         "IF 1 / I > 0 THEN Z = 1", sclError::divisionByZero},
        {"I = 0\nA[5 / I] = 1\n", "A[0] = 0\nFOR I = 1 TO 0 STEP -1\nA[5 / I] = 1\nNEXT I\n", "A[5 / I] = 1",
         sclError::divisionByZero},
        // NEXT naming another loop than the innermost, and NEXT with no loop left.
        {"FOR I = 1 TO 2\nFOR J = 1 TO 2\nNEXT I\n", "FOR I = 1 TO 2\nIF I = 2 THEN FOR J = 1 TO 2\nNEXT I\n", "NEXT I",
         sclError::wrongNextVariable},
        {"K = 1\nNEXT I\n", "10 FOR I = 1 TO 1\n20 NEXT I\n30 K = K + 1\n40 IF K < 3 THEN GOTO 20\n", "NEXT I",
         sclError::nextWithoutFor},
        // Block IF, block WHILE and FOR whose condition, limit or step fails only on a later pass.
        {"I = 0\nIF 1 / I > 0 THEN\nZ = 1\nENDIF\n", "FOR I = 2 TO 0 STEP -1\nIF 1 / I > 0 THEN\nZ = 1\nENDIF\nNEXT I\n",
         "IF 1 / I > 0 THEN", sclError::divisionByZero},
        {"I = 0\nWHILE 1 / I > 0 DO\nENDDO\n", "I = 2\nWHILE 1 / I > 0 DO\nI = I - 1\nENDDO\n", "WHILE 1 / I > 0 DO",
         sclError::divisionByZero},
        {"I = 0\nFOR K = 1 TO 6 / I\nNEXT K\n", "FOR I = 2 TO 0 STEP -1\nFOR K = 1 TO 6 / I\nNEXT K\nNEXT I\n",
         "FOR K = 1 TO 6 / I", sclError::divisionByZero},
        {"I = 0\nFOR K = 1 TO 2 STEP I\nNEXT K\n", "FOR I = 1 TO 0 STEP -1\nFOR K = 1 TO 2 STEP I\nNEXT K\nNEXT I\n",
         "FOR K = 1 TO 2 STEP I", sclError::illegalValue},
        // Array elements: a subscript that stops being whole or in range, an element's value
        // that fails, a write that would make the array too large.
        {"I = 1\nX = A[I / 2]\n", "A[1] = 0\nFOR I = 2 TO 1 STEP -1\nX = A[I / 2]\nNEXT I\n", "X = A[I / 2]",
         sclError::illegalArraySubscript},
        {"I = 2\nX = A[I * 300000000]\n", "A[1] = 0\nFOR I = 1 TO 2\nX = A[I * 300000000]\nNEXT I\n", "X = A[I * 300000000]",
         sclError::illegalArraySubscript},
        {"A[1] = 0\nI = 2\nA[B[I] + 1 / (I - 2)] = 1\n",
         "A[1] = 0\nB[1] = 0\nFOR I = 1 TO 2\nA[B[I] + 1 / (I - 2)] = 1\nNEXT I\n", "A[B[I] + 1 / (I - 2)] = 1",
         sclError::divisionByZero},
        {"I = 1\nA[I] = 6 / (I - 1)\n", "FOR I = 3 TO 1 STEP -1\nA[I] = 6 / (I - 1)\nNEXT I\n", "A[I] = 6 / (I - 1)",
         sclError::divisionByZero},
        {"I = 1\nF%[I] = NOT (1 / (I - 1) > 0)\n", "FOR I = 3 TO 1 STEP -1\nF%[I] = NOT (1 / (I - 1) > 0)\nNEXT I\n",
         "F%[I] = NOT (1 / (I - 1) > 0)", sclError::divisionByZero},
        {"M[0, 0] = 1\nI = 70000\nM[I, I] = 1\n", "M[0, 0] = 1\nFOR I = 1 TO 70000 STEP 69999\nM[I, I] = 1\nNEXT I\n",
         "M[I, I] = 1", sclError::arrayTooLarge},
        // The counter is set before the limit fails, once: its start reads the counter itself.
        {"K = 4\nI = 0\nFOR K = K + 1 TO 5 / I\nNEXT K\n",
         "K = 7\nFOR I = 1 TO 0 STEP -1\nFOR K = K + 1 TO 5 / I\nNEXT K\nNEXT I\n", "FOR K = K + 1 TO 5 / I",
         sclError::divisionByZero, "K", 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.laterPass);
        testProgram first(r.firstPass), later(r.laterPass);
        testTask a(first), b(later);
        EXPECT_EQ(0, a.run());
        EXPECT_EQ(0, b.run());
        EXPECT_EQ(r.error, a.error());
        EXPECT_EQ(r.error, b.error());
        EXPECT_GE(offsetInLine(r.firstPass, a, r.line), 0);
        EXPECT_EQ(offsetInLine(r.firstPass, a, r.line), offsetInLine(r.laterPass, b, r.line));
        if (r.variable) {
            EXPECT_EQ(r.value, a.numberOf(r.variable));
            EXPECT_EQ(r.value, b.numberOf(r.variable));
        }
        // The same task run again fails the same way.
        EXPECT_EQ(0, b.run());
        ASSERT_EQ(2u, b.reports.size());
        EXPECT_EQ(b.reports[0].number, b.reports[1].number);
        EXPECT_EQ(b.reports[0].offset, b.reports[1].offset);
    }
}

TEST(sclCompiledForms, ALineEditedBetweenRunsRunsAsEdited)
{
    const char* text = "X = 1 + 2\nFOR I = 1 TO 3\nY = X * I\nNEXT I\n";
    testProgram program(text);
    testTask task(program);
    ASSERT_EQ(1, task.run());
    EXPECT_EQ(9, task.numberOf("Y"));

    // The same bytes at the same place, of the same length: only the text tells the change.
    char* y = std::strstr(program.code.data, "X * I");
    ASSERT_NE(nullptr, y);
    y[2] = '+';
    ASSERT_EQ(1, task.run());
    EXPECT_EQ(6, task.numberOf("Y"));

    std::memcpy(y, "X / 0", 5);
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::divisionByZero, task.error());
    EXPECT_EQ(y + 2 - program.code.data, task.errorOffset());

    // A loop's limit and a block's condition, edited in place.
    testProgram loop("C = 0\nFOR I = 1 TO 3\nIF I > 1 THEN\nC = C + 1\nENDIF\nNEXT I\nWHILE C < 9 DO\nC = C + 4\nENDDO\n");
    testTask looping(loop);
    ASSERT_EQ(1, looping.run());
    EXPECT_EQ(10, looping.numberOf("C"));
    std::strstr(loop.code.data, "TO 3")[3] = '6';
    std::strstr(loop.code.data, "I > 1")[2] = '<';
    std::strstr(loop.code.data, "C < 9")[4] = '2';
    ASSERT_EQ(1, looping.run());
    EXPECT_EQ(4, looping.numberOf("C"));
    EXPECT_EQ(7, looping.numberOf("I"));
}

// Blocks and loops, with jumps out of them and back in, run from their compiled forms as their
// text reads: the same end, the same error at the same place, the same values.
TEST(sclCompiledForms, BlocksAndLoopsRunAsTheirTextReads)
{
    struct row {
        std::string text;
        const char* variables; // names whose numbers both runs must leave the same
        int32_t error;         // the error both runs end with, or -1
    };
    // IF .. THEN nested on one line: levels IF on one line, then the statement given.
    auto nestedIfs = [](int levels, const char* statement) {
        std::string text = "FOR K = 1 TO 3\n";
        for (int i = 0; i < levels; ++i)
            text += "IF K > 0 THEN ";
        return text + statement + "\nNEXT K\n";
    };
    const row rows[] = {
        {"FOR I = 1 TO 9\nIF I < 3 THEN\nA = A + 1\nELSEIF I < 6 THEN\nB = B + I\nELSEIF I = 7 THEN\nC = C + 10\n"
         "ELSE\nD = D - I\nENDIF\nNEXT I\n",
         "A B C D I", -1},
        // An ELSEIF that carries a single statement fails, however the IF before it ran.
        {"FOR I = 1 TO 3\nIF I < 2 THEN\nA = 1\nELSEIF I < 3 THEN B = 2\nENDIF\nNEXT I\n", "A B I",
         sclError::singleStatementAfterElseif},
        {"I = 0\nWHILE I < 20 DO\nJ = 0\nWHILE J < I DO\nJ = J + 3\nS = S + J\nENDDO\nI = I + 4\nENDDO\n", "I J S", -1},
        // GOTO out of a FOR and of a WHILE, each entered again; the records left behind are
        // the loops' own business.
        {"10 N = 0\n20 FOR I = 1 TO 10\n30 IF I = 4 THEN GOTO 60\n40 S = S + I\n50 NEXT I\n60 N = N + 1\n"
         "70 IF N < 5 THEN GOTO 20\n80 W = 0\n90 WHILE W < 10 DO\n100 W = W + 3\n110 IF W > 6 THEN GOTO 130\n"
         "120 ENDDO\n130 M = M + 1\n140 IF M < 3 THEN GOTO 80\n",
         "I N S W M", -1},
        {"10 FOR I = 1 TO 4\n20 GOSUB 100\n30 NEXT I\n40 END\n100 FOR J = I TO 1 STEP -1\n110 T = T + J\n"
         "120 NEXT J\n130 RETURN\n",
         "I J T", -1},
        {"FOR I = 0.5 TO 2.9 STEP 0.3\nFOR J = I TO I / 2 STEP -0.25\nS = S + J\nNEXT\nNEXT I\n", "I J S", -1},
        // A loop whose limit reads its own counter, and a counter changed inside the loop.
        {"K = 3\nFOR K = K * 2 TO K + 10\nK = K + 1\nS = S + K\nNEXT K\n", "K S", -1},
        // Blocks left open, and block ends without their start.
        {"FOR I = 1 TO 3\nIF I = 3 THEN\nX = 1\nNEXT I\n", "I X", sclError::missingEndif},
        {"FOR I = 1 TO 3\nIF I = 2 THEN ENDIF\nNEXT I\n", "I", sclError::misplacedEndif},
        {"FOR I = 1 TO 3\nWHILE I < 3 DO\nI = I + 1\nNEXT I\n", "I", sclError::missingEnddo},
        {"FOR I = 1 TO 3\nIF I > 2 THEN\nX = 1\n", "I X", sclError::missingEndif},
        // The interpreter's nesting bound: the deepest line that runs, one level more, and a
        // statement that passes the bound only on the third turn, its IFs run from their forms.
        {nestedIfs(998, "X = X + K"), "K X", -1},
        {nestedIfs(999, "X = X + K"), "K X", sclError::nestingTooDeep},
        {nestedIfs(997, "IF K > 2 THEN X = ((K))"), "K X", sclError::nestingTooDeep},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text.substr(0, 200));
        EXPECT_EQ(r.error, expectRunsAsItReads(r.text, r.variables));
    }
}

}

// Array elements read and written from compiled forms, the arrays growing between turns, as
// their text reads: the same values, the same errors at the same places. Each program sums what
// it read into S (and C, T) so that both runs can be compared by their variables.
TEST(sclCompiledForms, ArrayElementsRunAsTheirTextReads)
{
    struct row {
        const char* name;
        const char* text;
        const char* variables;
        int32_t error;
    } rows[] = {
        {"a bubble sort",
         "FOR I = 1 TO 20\nA[I] = (I * 7) - (I * 7 / 20 - 0.5) * 20\nNEXT I\nFOR I = 1 TO 19\nFOR J = 1 TO 20 - I\n"
         "IF A[J] > A[J + 1] THEN\nX = A[J]\nA[J] = A[J + 1]\nA[J + 1] = X\nC = C + 1\nENDIF\nNEXT J\nNEXT I\n"
         "FOR I = 1 TO 20\nS = S * 3 + A[I]\nNEXT I\n",
         "C S", -1},
        {"a subscript that is an element",
         "FOR I = 1 TO 5\nP[I] = 6 - I\nNEXT I\nFOR I = 1 TO 5\nQ[P[I]] = I * 10\n"
         "S = S + Q[P[I]] * I + Q[P[P[I]]]\nNEXT I\n",
         "S", -1},
        {"an array whose block grows between turns",
         "FOR I = 1 TO 60\nA[I * I] = I\nS = S + A[I * I] + A[I] + A[I * I + 1]\nNEXT I\n", "S", -1},
        {"two dimensions growing downwards",
         "FOR I = 3 TO -3 STEP -1\nFOR J = 1 TO 3\nM[I, J] = I * J\nS = S + M[I, J] + M[J, I] * 100\nNEXT J\nNEXT I\n", "S", -1},
        {"truth values", "FOR I = 1 TO 8\nF%[I] = I > 3 AND NOT F%[I - 1]\nIF F%[I] THEN C = C + I\nNEXT I\n", "C", -1},
        {"texts beside numbers", "FOR I = 1 TO 12\nT$[I] = STR$(I * 11)\nN[I] = LEN(T$[I])\nS = S + N[I] * N[I - 1]\nNEXT I\n",
         "S", -1},
        {"a loop's limit and step read from elements",
         "L[1] = 7\nL[2] = 2\nFOR K = 1 TO 3\nFOR I = L[1] TO 1 STEP -L[2]\nS = S + I\nNEXT I\nL[1] = L[1] + 1\nNEXT K\n", "S",
         -1},
        {"an element written by FOR", "FOR K = 1 TO 3\nFOR A[K] = 1 TO K\nS = S + A[K]\nNEXT A[K]\nNEXT K\n", "S", -1},
        // Errors on a later turn.
        {"a subscript no longer whole", "FOR I = 4 TO 0 STEP -1\nS = S + A[8 / I]\nNEXT I\n", "S I",
         sclError::illegalArraySubscript},
        {"a subscript that divides by zero", "FOR I = 4 TO 0 STEP -1\nS = S + A[12 / I]\nNEXT I\n", "S I",
         sclError::divisionByZero},
        {"a subscript out of range", "FOR I = 1 TO 3\nA[I * 268435456] = I\nNEXT I\n", "I", sclError::illegalArraySubscript},
        {"a text subscript", "T$[1] = \"a\"\nFOR I = 1 TO 3\nS = S + A[I]\nIF I = 2 THEN S = S + A[T$[1]]\nNEXT I\n", "S I",
         sclError::illegalArraySubscript},
        {"too many subscripts on a later turn", "FOR I = 1 TO 3\nA[I] = I\nIF I = 2 THEN S = A[I, 1]\nNEXT I\n", "S I",
         sclError::tooManyIndices},
        {"a truth value as a subscript", "FOR I = 1 TO 3\nA[I] = I\nIF I = 3 THEN S = A[I = 3]\nNEXT I\n", "S I",
         sclError::illegalArraySubscript},
        {"a number stored in a truth array", "FOR I = 1 TO 3\nF%[I] = I > 1\nIF I = 2 THEN F%[I] = I\nNEXT I\n", "I",
         sclError::typeMismatch},
        {"an array too large", "FOR I = 1 TO 3\nM[I * 30000, I * 30000] = I\nS = S + M[I, I]\nNEXT I\n", "S I",
         sclError::arrayTooLarge},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.error, expectRunsAsItReads(r.text, r.variables));
    }
}

// Subscripts nested to the interpreter's bound on every turn of a loop, and one level past it:
// the compiled form takes the nesting that the reading takes.
TEST(sclCompiledForms, SubscriptsNestedToTheBoundRunAsTheirTextReads)
{
    for (int32_t depth : {sclTask::maximumNesting - 2, sclTask::maximumNesting - 1}) {
        SCOPED_TRACE(depth);
        std::string element = "1";
        for (int32_t i = 0; i < depth; ++i)
            element = "A[" + element + "]";
        const std::string text = "A[1] = 1\nFOR K = 1 TO 3\nX = X + " + element + "\n" + element + " = K\nNEXT K\n";
        EXPECT_EQ(depth < sclTask::maximumNesting - 1 ? -1 : sclError::nestingTooDeep, expectRunsAsItReads(text, "X"));
    }
}

// A statement that reads or writes elements of number or truth-value arrays runs from its
// compiled form once it ran, as one of plain variables does; one of texts is read each time.
TEST(sclCompiledForms, ArrayStatementsAreKeptInCompiledForm)
{
    const char* text = "FOR I = 1 TO 3\nA[I] = I * 2\nX = A[I] + A[I - 1]\nM[I, 1] = A[M[I - 1, 1] + 1]\n"
                       "IF A[I] > 2 THEN C = C + 1\nF%[I] = A[I] > 4\nT$[I] = \"x\"\nNEXT I\n";
    struct {
        const char* statement;
        bool compiled;
    } rows[] = {
        {"A[I] = I * 2", true}, {"X = A[I]", true}, {"M[I, 1] =", true}, {"IF A[I]", true}, {"F%[I] =", true}, {"T$[I] =", false},
    };
    testProgram program(text);
    testTask task(program);
    ASSERT_EQ(1, task.run());
    for (const auto& r : rows) {
        const sclTokenMemo::entry* e =
            sclRunStateOf(task, testInterpreterKey()).tokenMemo.find(std::strstr(program.code.data, r.statement));
        ASSERT_NE(nullptr, e) << r.statement;
        EXPECT_EQ(r.compiled, e->statement != nullptr) << r.statement;
    }
}
