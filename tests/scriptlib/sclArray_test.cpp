/*
 * Runs small script programs that use arrays and checks the variables they leave behind or the
 * error that stops them. Each table row gets a fresh program and task, so no array outlives its
 * row. The last test instead keeps one task and points it at further texts, to refer to arrays
 * that an earlier run made.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/sclVariable.h"
#include "script/testTask.h"
#include "scriptlib/sclArray.h"

namespace {

std::string valueText(testTask& task, const char* name)
{
    sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::string(name).size()));
    if (!v)
        return "<none>";
    // A null text prints differently from an empty one, which tells an unwritten element from one
    // holding "". Numbers print with six significant digits, so expected results must fit in them,
    // as 112302 just does.
    sclValue value;
    v->getValueDirect(value);
    char number[32];
    switch (value.kindOf()) {
    case 1: return value.text.isNull() ? "<null>" : "\"" + std::string(value.text.c_str()) + "\"";
    case 4: return value.truth ? "true" : "false";
    default: std::snprintf(number, sizeof number, "%g", value.number); return number;
    }
}

TEST(sclArray, ElementsAreMadeAndGrownOnWrite)
{
    struct {
        const char* name;
        const char* text;
        const char* variable;
        const char* expected;
    } cases[] = {
        {"one element", "A[1] = 2\nX = A[1]", "X", "2"},
        {"read outside gives the default", "A[1] = 2\nX = A[5] + A[-3]", "X", "0"},
        {"growth keeps the elements", "A[3] = 3\nA[1] = 1\nA[6] = 6\nX = A[1] * 100 + A[3] * 10 + A[6]", "X", "136"},
        {"two dimensions grow together",
         "M[1, 1] = 11\nM[2, 3] = 23\nM[0, 2] = 2\nX = M[1, 1] * 10000 + M[2, 3] * 100 + M[0, 2] + M[0, 1]", "X", "112302"},
        {"negative indices", "A[-5] = 7\nA[5] = 3\nX = A[-5] - A[5]", "X", "4"},
        {"texts", "S$[2] = \"b\"\nS$[1] = \"a\"\nX$ = S$[1] + S$[2] + S$[9]", "X$", "\"ab\""},
        {"an element never written is null", "S$[1] = \"a\"\nS$[3] = \"c\"\nX$ = S$[2]", "X$", "<null>"},
        {"truth values", "F%[1] = TRUE%\nX% = F%[1] AND NOT F%[2]", "X%", "true"},
        {"first read fixes the shape", "X = A[4, 5]\nA[4, 5] = 1\nY = A[4, 5]", "Y", "1"},
        {"loop over an element", "S = 0\nFOR A[2] = 1 TO 3\nS = S + A[2]\nNEXT A[2]", "S", "6"},
    };
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        EXPECT_EQ(1, task.run()) << c.name;
        // -1 means that no error was reported, which is checked apart from the result of the run.
        EXPECT_EQ(-1, task.error()) << c.name;
        EXPECT_EQ(c.expected, valueText(task, c.variable)) << c.name;
    }
}

// Offsets count from 0 over the whole text, a newline being one character. In the first row the
// second line starts at 9 and its A stands at 13, so 14 is the place right after the name, where
// the bracket is missing. With 70000 twice, each index passes alone and only the size of the whole
// array is refused.
TEST(sclArray, Errors)
{
    struct {
        const char* text;
        int32_t error;
        long offset;
    } cases[] = {
        {"A[1] = 1\nX = A", sclError::arraySubscriptExpected, 14},
        {"A[1] = 1\nX = A(1)", sclError::identifierIsNotAFunction, 13},
        {"A[1] = \"x\"", sclError::typeMismatch, 5},
        {"A[1.5] = 1", sclError::illegalArraySubscript, 2},
        {"A[536870912] = 1", sclError::illegalArraySubscript, 2},
        {"A[1] = 1\nA[1, 2] = 1", sclError::tooManyIndices, 12},
        {"A[1, 2] = 1\nA[1] = 1", sclError::tooFewIndices, 15},
        {"A[1 = 1", sclError::unmatchedLeftBracket, 1},
        {"A[1) = 1", sclError::unmatchedRightParenthesis, 3},
        {"M[0, 0] = 1\nM[70000, 70000] = 1", sclError::arrayTooLarge, 12},
        {"A[1] = 1\nFOR A[2] = 1 TO 2\nNEXT A[3]", sclError::wrongNextVariable, 32},
    };
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        EXPECT_EQ(0, task.run()) << c.text;
        EXPECT_EQ(c.error, task.error()) << c.text;
        EXPECT_EQ(c.offset, task.errorOffset()) << c.text;
    }
}

TEST(sclArray, WholeArrayReference)
{
    testProgram program("A[1] = 1\nM[1, 1] = 1");
    testTask task(program);
    // The arrays exist only once the program has run, so a failed run must end the test before
    // they are looked up.
    ASSERT_EQ(1, task.run());
    auto* a = dynamic_cast<sclArray*>(task.findVariable("A", 1));
    auto* m = dynamic_cast<sclArray*>(task.findVariable("M", 1));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, m);
    // For an array, isArray answers the number of its dimensions, not just 1.
    EXPECT_EQ(1, a->isArray());
    EXPECT_EQ(2, m->isArray());
    for (const char* text : {"A", "M"}) {
        testProgram reader(text);
        // Moving the read position makes the task parse the reader's text while keeping its own
        // variables, so the reader must live until the parse is done.
        task.readPosition = reader.code.data;
        sclVariableReference reference;
        try {
            task.parseKeyword(true)->parseReference(task, reference, true);
            // Only the one-dimensional A may be referred to as a whole here. M must throw, and if
            // it did not, its reference would fail this comparison with a.
            EXPECT_EQ(a, reference.variable) << text;
        } catch (const sclError& e) {
            EXPECT_EQ(sclError::arrayHasWrongNumberOfDimensions, e.number) << text;
            EXPECT_EQ(std::string("M"), text);
        }
    }
}

}
