/*
 * Evaluates one mathematical expression at a time through evaluateScript and compares the number,
 * or the error and its offset. Results are compared exactly, without a tolerance, so a change in
 * rounding shows up at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scriptlib/scriptEvaluation.h"

namespace {

TEST(sclMath, Results)
{
    // MOD gives a result from 0 up to the size of the divisor, whatever the signs: MOD(-7, 3) is
    // -7 + 9 = 2. With doubles, 0.3 holds 0.1 slightly less than three times, so a plain remainder
    // would be almost 0.1 where 0 is expected.
    struct {
        const char* expression;
        double value;
    } cases[] = {
        {"ABS(-2.5)", 2.5},
        {"SIN(0)", 0},
        {"COS(0)", 1},
        {"TAN(0.5)", std::tan(0.5)},
        {"TAN(-0.5)", std::tan(-0.5)},
        {"EXP(709)", std::exp(709.0)},
        {"LN(1)", 0},
        {"LOG10(1000)", 3},
        {"LOG2(8)", 3},
        {"LOG2(0.5)", -1},
        {"SQRT(0)", 0},
        {"SQRT(16)", 4},
        {"RND(2.5)", 3},
        {"RND(-2.5)", -2},
        {"RNDDWN(-1.5)", -2},
        {"RNDUP(1.2)", 2},
        {"RNDUP(3.0000000000000004)", 3}, // rounded at the value's precision first
        {"RNDDWN(2.9999999999999996)", 3},
        {"MOD(7, 3)", 1},
        {"MOD(-7, 3)", 2},
        {"MOD(7, -3)", 1},
        {"MOD(-7, -3)", 2},
        {"MOD(5.5, 2)", 1.5},
        {"MOD(6, 2)", 0},
        {"MOD(0.3, 0.1)", 0},
        {"MOD(0.7, 0.1)", 0},
        // Operands beyond 33 significant bits keep their low digits.
        {"MOD(13350000013, 60)", 13},
        {"MOD(1000000000005, 10)", 5},
        {"MOD(-1000000000005, 10)", 5},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, false);
        EXPECT_EQ(-1, o.error) << c.expression;
        EXPECT_EQ(c.value, o.number) << c.expression;
    }
}

TEST(sclMath, DomainErrors)
{
    struct {
        const char* expression;
        int32_t error;
        // These run four past the place in the expression as written here: the argument of LN(0)
        // stands at 3 and is expected at 7, and a function at the very start is expected at 4.
        long offset; // of the argument, or of the function for errors of the call
    } cases[] = {
        {"LN(0)", 29, 7},
        {"LOG2(-1)", 29, 9},
        {"LOG10(0)", 29, 10},
        {"SQRT(-0.0000001)", 29, 9},
        {"EXP(710)", 62, 4},
        {"MOD(1, 0)", 12, 4},
        {"TAN(1.5707963267948966)", 29, 8},
        {"TAN(-1.5707963267948966)", 29, 8},
        {"TAN(4.71238898038469)", 29, 8},
    };
    for (const auto& c : cases) {
        scriptOutcome o = evaluateScript(c.expression, false);
        // EXP(710) is refused because the result exceeds the largest double, while EXP(709) in the
        // table above still fits.
        EXPECT_EQ(c.error, o.error) << c.expression;
        EXPECT_EQ(c.offset, o.errorOffset) << c.expression;
    }
}

}
