/*
 * Runs one-line assignments as whole programs and checks what the script language's operators
 * yield: value, kind, or error and its place. The evaluate helper builds the text, runs it in a
 * new task and copies error, offset and target variable into an outcome, so no case sees variables
 * of another. The tests are tables walked by a loop, with the expression streamed into each
 * failure message. An error of -1 stands for a run that ended without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/sclVariable.h"
#include "testTask.h"

namespace {

struct outcome {
    int32_t error;
    // Counted from the start of the expression, not of the program text; the tables of successful
    // cases leave it unchecked.
    long offset;
    // Keeps its empty initial value when the run ends without creating the target variable.
    sclValue value;
};

// Runs "R = expression" (R$, R% by the suffix given) and answers R or the error.
outcome evaluate(const std::string& expression, const char* target = "R")
{
    std::string text = std::string(target) + " = " + expression;
    testProgram program(text.c_str());
    testTask task(program);
    task.run();
    // The 3 is the length of " = ". For "R = 1 / 0" the slash is at 6 in the text and the prefix
    // takes 4, so the offset is 2; with "R%" the prefix takes 5.
    outcome o{task.error(), task.errorOffset() - static_cast<long>(std::string(target).size() + 3), {}};
    // The length passed includes the suffix, and the value is copied out while the task still
    // exists. A missing variable is expected after an error, hence the null test.
    if (sclVariable* v = task.findVariable(target, static_cast<int32_t>(std::string(target).size())))
        v->getValueDirect(o.value);
    return o;
}

// The rows tell groupings apart by their results: 2 ^ 3 ^ 2 is 2 ^ 9 = 512, not 8 ^ 2 = 64, while
// 7 - 2 - 1 is 4, not 6. In -2 ^ 2 the power comes before the sign, giving -4.
TEST(sclOperator, NumbersByPriorityAndGrouping)
{
    struct {
        const char* expression;
        double value;
        // Follows the final value, not the steps: 2 ^ -1 * 4 passes through 0.5, which alone has
        // kind 2, and ends as 2 with kind 122.
        int32_t kind;
    } cases[] = {
        {"$FF", 255, 122},
        {"$FF * 2 + 1", 511, 58},
        {"&17", 15, 122},
        {"%101", 5, 122},
        {".5", 0.5, 2},
        {"1E3", 1000, 58},
        {"12.5", 12.5, 2},
        {"7 - 2 - 1", 4, 122},
        {"1 + 2 * 3", 7, 122},
        {"(1 + 2) * 3", 9, 122},
        {"2 ^ 3 ^ 2", 512, 58},
        {"-2 ^ 2", -4, 74},
        {"-2 + 3", 1, 122},
        {"2 ^ -1", 0.5, 2},
        {"0 ^ 0", 1, 122},
        {"0 ^ 3", 0, 90},
        {"2 ^ 3", 8, 122},
        {"2 ^ 0.5", std::sqrt(2.0), 2},
        {"(-8) ^ 3", -512, 10},
        {"(-8) ^ 2", 64, 122},
        {"10 ^ 2", 100, 122},
        {"10 OR 5", 15, 122},
        {"12 AND 10", 8, 122},
        {"12 XOR 10", 6, 122},
        {"1 / 4", 0.25, 2},
        {"+3", 3, 122},
        {"2 ^ -1 + 1", 1.5, 2},
        {"2 ^ -1 * 4", 2, 122}, // the sign takes the exponent only
        {"2 ^ -1 / 4", 0.125, 2},
        {"2 ^ -2 ^ 2", 0.0625, 2}, // the exponent's own power still groups to the right
        {"-2 ^ -1 * 4", -2, 74},
        {"2 ^ (-1 * 4)", 0.0625, 2},
        {"(2 * 3) - (-4)", 10, 122},
    };
    for (const auto& c : cases) {
        outcome o = evaluate(c.expression);
        EXPECT_EQ(-1, o.error) << c.expression;
        // EXPECT_DOUBLE_EQ tolerates a few units in the last place, so rounding inside a power
        // does not fail the square root row.
        EXPECT_DOUBLE_EQ(c.value, o.value.number) << c.expression;
        EXPECT_EQ(c.kind, o.value.kind) << c.expression;
    }
}

// Byte 0x80 must sort before "a", the order of signed chars (-128 before 97); an unsigned
// comparison would fail that row. In doubles 0.1 + 0.2 is not exactly 0.3, so numeric equality
// needs a tolerance. A sign may directly follow a comparison, as in 2 = -3, though not a + or *.
TEST(sclOperator, ComparisonsAndTruthValues)
{
    struct {
        const char* expression;
        int32_t truth;
    } cases[] = {
        {"\"abc\" < \"abd\"", 1},
        {"\"ab\" < \"abc\"", 1},
        {"\"b\" > \"a\"", 1},
        {"\"\x80\" < \"a\"", 1},
        {"\"a\" = \"a\"", 1},
        {"\"a\" <> \"A\"", 1},
        {"0.1 + 0.2 = 0.3", 1},
        {"2 ^ 3 = 8", 1},
        {"2 = -3", 0},
        {"1 =< 1", 1},
        {"2 => 3", 0},
        {"1 >< 2", 1},
        {"TRUE% AND FALSE%", 0},
        {"TRUE% OR FALSE%", 1},
        {"TRUE% XOR TRUE%", 0},
        {"NOT TRUE% = FALSE%", 1},
        {"NOT (1 = 2)", 1},
        {"TRUE% = TRUE%", 1},
    };
    for (const auto& c : cases) {
        outcome o = evaluate(c.expression, "R%");
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(4, o.value.kind) << c.expression;
        EXPECT_EQ(c.truth, o.value.truth) << c.expression;
    }
    outcome joined = evaluate("\"ab\" + \"c\"", "S$");
    EXPECT_EQ(-1, joined.error);
    EXPECT_EQ(gstr("abc"), joined.value.text);
}

// Errors found while computing point at the operator, as 1 / 0 does at 2, and an unclosed
// parenthesis points at its opening. For 1 < 2 = TRUE%, the = at 6 is compared first and meets a
// number and a truth value; grouped to the left it would have been valid.
TEST(sclOperator, ErrorsAtTheirPlaces)
{
    struct {
        const char* expression;
        int32_t error;
        long offset;
    } cases[] = {
        {"1 + -2", sclError::misplacedSign, 4},
        {"2 * -3", sclError::misplacedSign, 4},
        {"- -2", sclError::misplacedSign, 2},
        {"2 ^ - -1", sclError::misplacedSign, 6},
        {"1 / 0", sclError::divisionByZero, 2},
        {"0 ^ -1", sclError::divisionByZero, 2},
        {"3 - -0", sclError::misplacedSign, 4},
        {"(-8) ^ 0.5", sclError::illegalValue, 5},
        {"10 OR 5.5", sclError::illegalValue, 3},
        {"-1 AND 3", sclError::illegalValue, 3},
        {"\"a\" - \"b\"", sclError::typeMismatch, 4},
        {"\"a\" = 1", sclError::typeMismatch, 4},
        {"TRUE% < FALSE%", sclError::typeMismatch, 6},
        {"1 < 2 = TRUE%", sclError::typeMismatch, 6}, // comparisons group to the right
        {"NOT 1", sclError::typeMismatch, 0},
        {"-\"a\"", sclError::typeMismatch, 0},
        {"A + B C", sclError::binaryOperatorExpected, 6},
        {"(1 + 2", sclError::unmatchedLeftParenthesis, 0},
        {"1 + 2)", sclError::unmatchedRightParenthesis, 5},
        {"10 ^ 400", sclError::overflow, 3},
        {"1E300 * 1E300", sclError::overflow, 6},
        {"1E308 + 1E308", sclError::overflow, 6},
        {"-1E308 - 1E308", sclError::overflow, 7},
        {"1E300 / 1E-300", sclError::overflow, 6},
        {"* 2", sclError::misplacedBinaryOperator, 0},
        {"TRUE%[1]", sclError::identifierIsNotAnArray, 0},
        {"PI(1)", sclError::identifierIsNotAFunction, 0},
        {"1 THEN", sclError::thenWithoutIf, 2},
        {"1 TO 2", sclError::toWithoutFor, 2},
        {"1 STEP", sclError::stepWithoutFor, 2},
        {"1 DO", sclError::doWithoutWhile, 2},
        {"1 REM x", sclError::misplacedRemark, 2},
        {"DO", sclError::doWithoutWhile, 0},
        {"1 ]", sclError::syntaxError, 2},
        {"1 ;", sclError::misplacedPrintListSeparator, 2},
        {"[", sclError::missingArrayName, 0},
        {"1 [", sclError::missingArrayName, 2},
        {"", sclError::valueExpected, 0},
    };
    for (const auto& c : cases) {
        outcome o = evaluate(c.expression);
        EXPECT_EQ(c.error, o.error) << c.expression;
        EXPECT_EQ(c.offset, o.offset) << c.expression;
    }
}

TEST(sclOperator, BothOperandsAreAlwaysEvaluated)
{
    // The right operand of AND runs even when the left one decides: its error shows it.
    EXPECT_EQ(sclError::divisionByZero, evaluate("FALSE% AND 1 / 0 = 1", "R%").error);
    // TRUE% alone settles an OR, so skipping the right side would leave -1 here. The "= 1" makes
    // that side a truth value like the left one.
    EXPECT_EQ(sclError::divisionByZero, evaluate("TRUE% OR 1 / 0 = 1", "R%").error);
}

}
