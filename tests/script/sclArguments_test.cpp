#include <gtest/gtest.h>

#include <string>

#include "script/sclKeyword.h"
#include "script/sclTokens.h"
#include "testTask.h"

namespace {

// Reads one argument from the text; answers the script error (-1 none) and its offset.
std::pair<int32_t, long> readArgument(const char* text, int32_t mask, int32_t argumentPosition)
{
    testProgram program(text);
    testTask task(program);
    task.readPosition = program.code.data;
    sclValue value;
    try {
        task.parseExpression(mask, value, argumentPosition);
    } catch (const sclError& e) {
        return {e.number, static_cast<long>(e.position - program.code.data)};
    } catch (const std::exception& e) {
        ADD_FAILURE() << text << ": " << e.what();
    }
    return {-1, -1};
}

TEST(sclArguments, KindMasksAndArgumentEnds)
{
    struct {
        const char* text;
        int32_t mask;
        int32_t argumentPosition;
        int32_t error;
        long offset;
    } cases[] = {
        {"\"a\"", 3, 2, -1, -1},
        {"1", 3, 2, -1, -1},
        {"TRUE%", 3, 2, sclError::illegalValue, 0},
        {"TRUE%", 2, 2, sclError::numberExpected, 0},
        {"0", 32, 2, sclError::positiveIntegerExpected, 0},
        {"1.5", 8, 2, sclError::integerExpected, 0},
        {"-1", 16, 2, sclError::unsignedIntegerExpected, 0},
        {"300", 64, 2, sclError::byteExpected, 0},
        {"1", 1, 2, sclError::stringExpected, 0},
        {"1", 4, 2, sclError::booleanExpected, 0},
        {"1", 255, 0, sclError::tooFewArguments, 1},
        {"1, 2", 255, 1, sclError::tooManyArguments, 1},
        {"1, 2", 255, 0, -1, -1},
        {"1 2", 255, 2, sclError::binaryOperatorExpected, 2},
        {"1 )", 255, 2, sclError::unmatchedRightParenthesis, 2},
    };
    for (const auto& c : cases) {
        auto [error, offset] = readArgument(c.text, c.mask, c.argumentPosition);
        EXPECT_EQ(c.error, error) << c.text << " mask " << c.mask;
        EXPECT_EQ(c.offset, offset) << c.text << " mask " << c.mask;
    }
}

}
