/*
 * Checks how one argument of a script statement is parsed: which kinds of value a mask lets
 * through, and what may follow the argument. Each case builds a fresh program and task from its
 * text, points the task at the program's code and parses one expression. The outcome comes back as
 * an error number and an offset, which the table compares.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/sclKeyword.h"
#include "script/sclTokens.h"
#include "testTask.h"

namespace {

using enum sclTask::argumentPlace;

// Reads one argument from the text; answers the script error (-1 none) and its offset.
std::pair<int32_t, long> readArgument(const char* text, int32_t mask, sclTask::argumentPlace place)
{
    testProgram program(text);
    testTask task(program);
    task.readArgumentsFrom(program.code.data);
    sclValue value;
    try {
        task.parseExpression(mask, value, place);
    } catch (const sclError& e) {
        // The offset counts from the start of the code, so "1, 2" read as the last argument
        // reports 1, the comma, and "1 2" reports 2, the second number.
        return {e.number, static_cast<long>(e.position - program.code.data)};
    } catch (const std::exception& e) {
        ADD_FAILURE() << text << ": " << e.what();
    }
    // Also reached after an unexpected exception, when ADD_FAILURE has already failed the test.
    return {-1, -1};
}

TEST(sclArguments, KindMasksAndArgumentEnds)
{
    struct {
        const char* text;
        int32_t mask;
        sclTask::argumentPlace place;
        int32_t error;
        long offset;
    } cases[] = {
        {"\"a\"", 3, either, -1, -1},
        {"1", 3, either, -1, -1},
        {"TRUE%", 3, either, sclError::illegalValue, 0},
        {"TRUE%", 2, either, sclError::numberExpected, 0},
        {"0", 32, either, sclError::positiveIntegerExpected, 0},
        {"1.5", 8, either, sclError::integerExpected, 0},
        {"-1", 16, either, sclError::unsignedIntegerExpected, 0},
        {"300", 64, either, sclError::byteExpected, 0},
        {"1", 1, either, sclError::stringExpected, 0},
        {"1", 4, either, sclError::booleanExpected, 0},
        {"1", 255, beforeMore, sclError::tooFewArguments, 1},
        {"1, 2", 255, last, sclError::tooManyArguments, 1},
        {"1, 2", 255, beforeMore, -1, -1},
        {"1 2", 255, either, sclError::binaryOperatorExpected, 2},
        {"1 )", 255, either, sclError::unmatchedRightParenthesis, 2},
    };
    for (const auto& c : cases) {
        auto [error, offset] = readArgument(c.text, c.mask, c.place);
        EXPECT_EQ(c.error, error) << c.text << " mask " << c.mask;
        EXPECT_EQ(c.offset, offset) << c.text << " mask " << c.mask;
    }
}

}
