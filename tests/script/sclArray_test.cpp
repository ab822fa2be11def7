/*
 * Tests the arrays of the script language by running small programs and inspecting what they leave
 * behind: the range an array covers, the values of its elements and the error that stopped the
 * run. Two helpers turn that state into text for the tables. Two subclasses override grow to act
 * out a shortage of memory or to count enlargements; they are entered into the task's variables
 * before the run, so that the program works on them. The last tests take whole arrays as
 * arguments, parsing short texts on a task whose run is over.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "script/sclVariable.h"
#include "script/scriptErrors.h"
#include "script/testTask.h"
#include "script/sclArray.h"

namespace {

std::string valueText(testTask& task, const char* name)
{
    sclVariable* v = task.findVariable(name, static_cast<int32_t>(std::string(name).size()));
    if (!v)
        return "<none>";
    sclValue value;
    v->getValueDirect(value);
    char number[32];
    switch (value.kindOf()) {
    case 1: return value.text.isNull() ? "<null>" : "\"" + std::string(value.text.c_str()) + "\"";
    case 4: return value.truth ? "true" : "false";
    // %g keeps six significant digits: 500001 prints whole, but 1234567 would print as
    // 1.23457e+06. Expected numbers have to be written in that form.
    default: std::snprintf(number, sizeof number, "%g", value.number); return number;
    }
}

// The covered range of each dimension, "low..high" joined by ",", or "unused".
std::string shapeOf(testTask& task, const char* name)
{
    auto* array = dynamic_cast<sclArray*>(task.findVariable(name, static_cast<int32_t>(std::string(name).size())));
    if (!array)
        return "<no array>";
    if (array->dimensionCount == 0)
        return "unused";
    std::string out;
    // sizes holds a count of elements, hence the - 1: lower bound -4 and size 7 give -4..2.
    for (int32_t k = 0; k < array->dimensionCount; ++k)
        out += (k ? "," : "") + std::to_string(array->lowerBounds[k]) + ".." +
               std::to_string(array->lowerBounds[k] + array->sizes[k] - 1);
    return out;
}

// The first use of a new array, even a read, fixes its shape; after that, writes alone widen the
// range. With A$[3] written, reading A$[1] gives the empty text and the range stays 3..3. Once
// A$[1] is written too, the range is 1..3 and A$[2], inside it but unwritten, is null instead of
// empty.
TEST(sclArray, ExtentFollowsWritesNotReads)
{
    struct {
        const char* name;
        const char* text;
        int32_t error; // -1 when the program runs through
        const char* array;
        const char* shape;
        const char* variable; // and its value afterwards
        const char* value;
    } cases[] = {
        {"a new array covers the element written", "A$[3] = \"x\"", -1, "A$", "3..3", nullptr, nullptr},
        {"a read outside gives the empty text and no growth", "A$[3] = \"x\"\nX$ = A$[1]", -1, "A$", "3..3", "X$", "\"\""},
        {"a write below widens", "A$[3] = \"x\"\nA$[1] = \"y\"\nX$ = A$[1] + A$[3]", -1, "A$", "1..3", "X$", "\"yx\""},
        {"the element between stays null", "A$[3] = \"x\"\nA$[1] = \"y\"\nX$ = A$[2]", -1, "A$", "1..3", "X$", "<null>"},
        {"a read just past the last write gives the empty text", "A$[1] = \"a\"\nA$[2] = \"b\"\nA$[3] = \"c\"\nX$ = A$[4]", -1,
         "A$", "1..3", "X$", "\"\""},
        {"two subscripts fix two dimensions", "B[2, 3] = 1", -1, "B", "2..2,3..3", nullptr, nullptr},
        {"growth downwards", "B[2, 3] = 1\nB[-4, 3] = 5\nX = B[-4, 3] * 10 + B[2, 3]", -1, "B", "-4..2,3..3", "X", "51"},
        {"a first read fixes the shape", "X = N[7]", -1, "N", "7..7", "X", "0"},
        {"the largest subscript", "N[536870911] = 1\nX = N[536870911]", -1, "N", "536870911..536870911", "X", "1"},
        {"a whole subscript written as a fraction", "N[2] = 4\nX = N[2.0]", -1, "N", "2..2", "X", "4"},
        {"too large leaves the array as it was", "N[1, 1] = 0\nN[100000, 100000] = 1", sclError::arrayTooLarge, "N", "1..1,1..1",
         nullptr, nullptr},
        {"a refused value still widened the array", "S$[1] = \"a\"\nS$[3] = 5", sclError::typeMismatch, "S$", "1..3", nullptr,
         nullptr},
        {"a bad subscript of a new array leaves it unused", "N[1, 2.5] = 1", sclError::illegalArraySubscript, "N", "unused",
         nullptr, nullptr},
        {"a bad subscript of an array in use changes nothing", "N[1] = 1\nN[5, 1] = 1", sclError::tooManyIndices, "N", "1..1",
         nullptr, nullptr},
    };
    // Some programs are meant to stop, so the result of run is not tested; error tells how they
    // ended, and the shape is read after a failure as well. It shows the order within a write:
    // S$[3] = 5 has widened S$ by the time the number is refused, while a bad subscript is found
    // before the array changes.
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        task.run();
        EXPECT_EQ(c.error, task.error()) << c.name;
        EXPECT_EQ(c.shape, shapeOf(task, c.array)) << c.name;
        if (c.variable) {
            EXPECT_EQ(c.value, valueText(task, c.variable)) << c.name;
        }
    }
    // The refused number left the text element as it was.
    testProgram program("S$[3] = \"c\"\nS$[3] = 5");
    testTask task(program);
    task.run();
    ASSERT_EQ(sclError::typeMismatch, task.error());
    sclValue element;
    task.findVariable("S$", 2)->getValue({3}, element);
    EXPECT_EQ(std::string("c"), element.text.c_str());
}

// An array whose block cannot be enlarged, as when the machine has no memory left.
class starvedArray : public sclNumericalArray {
public:
    using sclNumericalArray::sclNumericalArray;

protected:
    void grow(const std::vector<int32_t>&, const std::vector<int32_t>&) override { throw std::bad_alloc(); }
};

// The first element is not laid out through grow: N[1] = 5 succeeds on an array whose grow throws,
// and N[2] = 6 is the first statement to fail.
TEST(sclArray, FailedEnlargementStopsTheProgramAndKeepsTheArray)
{
    testProgram program("N[1] = 5\nN[2] = 6\nX = 1");
    testTask task(program);
    // The array has to be entered before the run, so that N in the program means this object.
    ASSERT_TRUE(task.variables().enter(new starvedArray(gstr("N"))));
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::arrayTooLarge, task.error());
    // The error points at the start of the second statement: "N[1] = 5" and its line end take
    // offsets 0 to 8.
    EXPECT_EQ(9, task.errorOffset());
    EXPECT_EQ("1..1", shapeOf(task, "N"));
    sclValue element;
    task.findVariable("N", 1)->getValue({1}, element);
    EXPECT_EQ(5, element.number);
    EXPECT_EQ(nullptr, task.findVariable("X", 1));
}

// An array that counts the blocks it lays out and, like a machine short of memory, refuses a
// block of more than `largest` elements.
class countingArray : public sclNumericalArray {
public:
    countingArray(const gstr& name, int64_t largest) : sclNumericalArray(name), largest(largest) {}
    int32_t blocks = 0;
    int64_t largest;

protected:
    void grow(const std::vector<int32_t>& newSizes, const std::vector<int32_t>& newLowerBounds) override
    {
        // 64 bits, because a product of 32-bit sizes can need more: 70000 by 70000 is 4900000000.
        int64_t count = 1;
        for (int32_t n : newSizes)
            count *= n;
        if (count > largest)
            throw std::bad_alloc();
        ++blocks;
        sclNumericalArray::grow(newSizes, newLowerBounds);
    }
};

// Filling an array one element at a time must not lay out a block for each element. If the room
// doubles, ten enlargements take it from 1 to 1024 elements, enough for 1000. The shape must still
// show the range written and not the spare room.
TEST(sclArray, FillingByIndexLaysOutFewBlocks)
{
    struct {
        const char* name;
        const char* text;
        const char* shape;
        const char* value; // of X
        int32_t mostBlocks;
    } cases[] = {
        {"upwards", "FOR I = 1 TO 1000\nN[I] = I\nNEXT I\nX = N[1] + N[500] * N[1000] + N[1001]", "1..1000", "500001", 10},
        {"downwards", "FOR I = -1 TO -1000 STEP -1\nN[I] = I\nNEXT I\nX = N[-1] + N[-500] * N[-1000] + N[0]", "-1000..-1",
         "499999", 10},
        {"both ends in turn", "FOR I = 1 TO 500\nN[I] = I\nN[-I] = -I\nNEXT I\nX = N[500] * N[-499] + N[0] + N[501]", "-500..500",
         "-249500", 20},
        {"rows of a square",
         "FOR I = 1 TO 30\nFOR J = 1 TO 30\nN[I, J] = I * 100 + J\nNEXT J\nNEXT I\nX = N[30, 1] * N[1, 30] + N[31, 1]",
         "1..30,1..30", "390130", 10},
        {"a read within the room but past the last write", "N[1] = 1\nN[2] = 2\nN[3] = 3\nX = N[4] + N[3]", "1..3", "3", 2},
    };
    // X combines elements from across the range with one outside what was written, which adds 0.
    // Upwards that is 1 + 500 * 1000 + 0 = 500001; for the square, N[30, 1] = 3001 times N[1, 30]
    // = 130 gives 390130.
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        auto* array = new countingArray(gstr("N"), 1 << 20);
        ASSERT_TRUE(task.variables().enter(array));
        EXPECT_EQ(1, task.run()) << c.name;
        EXPECT_EQ(c.shape, shapeOf(task, "N")) << c.name;
        EXPECT_EQ(c.value, valueText(task, "X")) << c.name;
        EXPECT_LE(array->blocks, c.mostBlocks) << c.name;
    }
}

TEST(sclArray, RoomRefusedFallsBackToTheCoveredRange)
{
    // Doubling 512 elements asks for more than the machine gives; the block then holds just
    // what is written, until even that is refused.
    testProgram program("FOR I = 1 TO 1000\nN[I] = I\nNEXT I\nN[1001] = 1\nX = 1");
    testTask task(program);
    // With 512 elements full, I = 513 asks for 1024, over the limit of 1000, so a smaller request
    // has to follow. Exact blocks then serve up to 1000, and N[1001] fails because even the exact
    // size is refused.
    auto* array = new countingArray(gstr("N"), 1000);
    ASSERT_TRUE(task.variables().enter(array));
    EXPECT_EQ(0, task.run());
    EXPECT_EQ(sclError::arrayTooLarge, task.error());
    EXPECT_EQ("1..1000", shapeOf(task, "N"));
    sclValue element;
    array->getValue({1000}, element);
    EXPECT_EQ(1000, element.number);
    array->getValue({1}, element);
    EXPECT_EQ(1, element.number);
    EXPECT_EQ(nullptr, task.findVariable("X", 1));
}

// Where several elements are read, weights can keep them apart in the result: A[1] * 100 + A[3] *
// 10 + A[6] gives 136 when 1, 3 and 6 have kept their places while the array grew at both ends.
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
        EXPECT_EQ(-1, task.error()) << c.name;
        EXPECT_EQ(c.expected, valueText(task, c.variable)) << c.name;
    }
}

// A block large enough to be pages of its own moves its elements within itself as it grows:
// every element keeps its value and every other reads as zero. Each program sums what it wrote
// as it wrote it (T) and again from the array (S); Z sums elements never written.
TEST(sclArray, LargeBlocksKeepTheirElementsAsTheyGrow)
{
    // Z reads beside or between the written elements: in the table by rows J runs 1, 8, 15 and so
    // on, so column J + 1 was not written. The truth values set Z to 0 first, so that it has a
    // value to compare when the assignment under IF F%[0] does not run.
    struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"numbers downwards", "FOR I = -1 TO -50000 STEP -1\nN[I] = I * 3\nT = T + I * 3\nNEXT I\n"
                              "FOR I = -50000 TO -1\nS = S + N[I]\nNEXT I\nZ = N[0] + N[-50001]"},
        {"both ends in turn", "FOR I = 1 TO 20000\nN[I] = I\nN[-I] = 2 * I\nT = T + 3 * I\nNEXT I\n"
                              "FOR I = -20000 TO 20000\nS = S + N[I]\nNEXT I\nZ = N[0] + N[20001]"},
        {"a table by rows", "FOR I = 1 TO 300\nFOR J = 1 TO 200 STEP 7\nM[I, J] = I * 1000 + J\nT = T + I * 1000 + J\n"
                            "NEXT J\nNEXT I\nFOR I = 1 TO 300\nFOR J = 1 TO 200 STEP 7\nS = S + M[I, J]\nZ = Z + M[I, J + 1]\n"
                            "NEXT J\nNEXT I"},
        {"a table by columns, downwards", "FOR J = -1 TO -200 STEP -1\nFOR I = 1 TO 300 STEP 11\nM[I, J] = I - J\n"
                                          "T = T + I - J\nNEXT I\nNEXT J\nFOR J = -200 TO -1\nFOR I = 1 TO 300 STEP 11\n"
                                          "S = S + M[I, J]\nZ = Z + M[I + 1, J]\nNEXT I\nNEXT J"},
        {"truth values at both ends", "Z = 0\nFOR I = 1 TO 40000\nF%[I] = TRUE%\nF%[-I] = TRUE%\nT = T + 2\nNEXT I\n"
                                      "FOR I = -40000 TO 40000\nIF F%[I] THEN S = S + 1\nNEXT I\nIF F%[0] THEN Z = 1"},
    };
    for (const auto& c : cases) {
        testProgram program(c.text);
        testTask task(program);
        EXPECT_EQ(1, task.run()) << c.name;
        EXPECT_EQ(-1, task.error()) << c.name;
        EXPECT_EQ(valueText(task, "T"), valueText(task, "S")) << c.name;
        EXPECT_EQ("0", valueText(task, "Z")) << c.name;
    }
}

TEST(sclArray, Errors)
{
    // The last number is the error's offset in the text, each line end counting as one character.
    // A wrong number of subscripts is reported where it shows: with the second line starting at
    // 12, X = B[1] fails at its closing bracket, 19, and X = B[1, 2, 3] at its second comma, 22.
    // 536870912 is one past the largest subscript accepted, while M[70000, 70000] has legal
    // subscripts but would cover 70001 * 70001 elements.
    const scriptErrorCase cases[] = {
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
        {"B[2, 3] = 1\nX = B[1]", sclError::tooFewIndices, 19},
        {"B[2, 3] = 1\nX = B[1, 2, 3]", sclError::tooManyIndices, 22},
        {"B[2, 3] = 1\nX = B[2.5, 1]", sclError::illegalArraySubscript, 18},
        {"X = A[\"a\"]", sclError::illegalArraySubscript, 6},
        {"X = A[-2147483649]", sclError::illegalArraySubscript, 6},
        {"A = 1\nX = A[1]", sclError::identifierIsNotAnArray, 10},
        {"A = 1\nA[1] = 2", sclError::misplacedArraySubscript, 7},
        {"X = A[1", sclError::unmatchedLeftBracket, 5},
    };
    expectScriptErrors(cases);
}

// A bare name can be taken as a whole array if that array has one dimension. M has two, P is a
// plain variable and A[1] names an element, so each is refused with an error of its own.
TEST(sclArray, WholeArrayArguments)
{
    testProgram program("A[1] = 1\nM[1, 1] = 1\nP = 1");
    testTask task(program);
    ASSERT_EQ(1, task.run());
    struct {
        const char* text;
        int32_t error; // -1 accepted
    } cases[] = {
        {"A", -1},
        {"M", sclError::arrayHasWrongNumberOfDimensions},
        {"P", sclError::variableIsNotAnArray},
        {"A[1]", sclError::superfluousArraySubscript},
    };
    for (const auto& c : cases) {
        testProgram reader(c.text);
        // The task that ran the program now reads another text, so the names still mean its
        // variables. The reader must outlive the parse, since the task is handed a pointer into
        // its code.
        task.readArgumentsFrom(reader.code.data);
        sclVariableReference reference;
        int32_t error = -1;
        try {
            task.parseVariableReference(sclValue::numberKind, reference, sclTask::argumentPlace::last, true);
        } catch (const sclError& e) {
            error = e.number;
        }
        EXPECT_EQ(c.error, error) << c.text;
    }
    // The tokenizer makes V an array, without storage, on meeting "V[".
    testProgram made("V[");
    task.readArgumentsFrom(made.code.data);
    ASSERT_NE(nullptr, dynamic_cast<sclArray*>(task.parseKeyword(sclNameToken::variable)));
    // This has to follow "V[" on the same task: V is by now an array, but one with no dimensions
    // yet, which is not the one dimension wanted.
    testProgram never("V");
    task.readArgumentsFrom(never.code.data);
    sclVariableReference reference;
    try {
        task.parseVariableReference(sclValue::numberKind, reference, sclTask::argumentPlace::last, true);
        // Without this line the test would pass silently if no error were thrown.
        ADD_FAILURE() << "an array never used was taken whole";
    } catch (const sclError& e) {
        EXPECT_EQ(sclError::arrayHasWrongNumberOfDimensions, e.number);
    }
}

TEST(sclArray, WholeArrayReference)
{
    testProgram program("A[1] = 1\nM[1, 1] = 1");
    testTask task(program);
    ASSERT_EQ(1, task.run());
    auto* a = dynamic_cast<sclArray*>(task.findVariable("A", 1));
    auto* m = dynamic_cast<sclArray*>(task.findVariable("M", 1));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, m);
    // isArray answers the number of dimensions here, not a plain yes.
    EXPECT_EQ(1, a->isArray());
    EXPECT_EQ(2, m->isArray());
    for (const char* text : {"A", "M"}) {
        testProgram reader(text);
        task.readArgumentsFrom(reader.code.data);
        sclVariableReference reference;
        try {
            task.parseKeyword(sclNameToken::variable)->parseReference(task, reference, true);
            // The reference must point at the task's own array, not at a copy. If M were accepted,
            // the comparison with a would fail, so M can pass by the exception alone.
            EXPECT_EQ(a, reference.variable) << text;
        } catch (const sclError& e) {
            EXPECT_EQ(sclError::arrayHasWrongNumberOfDimensions, e.number) << text;
            EXPECT_EQ(std::string("M"), text);
        }
    }
}

}
