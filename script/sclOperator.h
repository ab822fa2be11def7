#pragma once
// Operators. An expression is evaluated while it is read, by precedence climbing: an operator
// joins the expression read at level L when its priority is above L (or equal, for the
// comparisons and the power, which group to the right). Both operands are always evaluated.
//
// Codes: 1 +, 2 -, 3 *, 4 /, 5 ^, 6 OR, 7 AND, 8 XOR, 9 NOT, 10 =, 11 <>, 12 >, 13 <, 14 >=,
// 15 <=, 16 "(". Priorities: sclPriority.
#include <cmath>
#include <cstdint>
#include <limits>

#include "script/sclError.h"
#include "script/sclKeyword.h"
#include "definition/sclValue.h"

class sclBinaryOperator : public sclKeyword {
public:
    enum code_t : int32_t {
        plus = 1,
        minus,
        times,
        divide,
        power,
        orOperator,
        andOperator,
        xorOperator,
        notOperator,
        equal,
        notEqual,
        greater,
        less,
        greaterOrEqual,
        lessOrEqual,
        parenthesis,
    };

    constexpr sclBinaryOperator(int32_t code, int32_t priority) : code(code), priority(priority) {}

    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override; // 37
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
    bool continuesExpression(int32_t level) const override;
    sclKeyword* evaluateBinaryOperator(sclTask& task, sclValue& value) override;
    // 2 when an assignment is wanted, else 129 when an array is wanted, else 21.
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;
    [[noreturn]] void generateStatementTermError(sclTask& task) override; // 37

    // The result is left in left; errors at position.
    void performStringOperation(sclValue& left, sclValue& right, const char* position) const;
    void performNumericalOperation(sclValue& left, sclValue& right, const char* position) const;
    void performBooleanOperation(sclValue& left, sclValue& right, const char* position) const;

    // The operations on plain operands, shared with compiled expressions: the script error that
    // the operation raises, or 0 with the result in out. numberResult takes + - * / and ^.
    static int32_t numberResult(int32_t code, double a, double b, double& out)
    {
        constexpr double max = std::numeric_limits<double>::max();
        switch (code) {
        case plus:
            if ((a > 0 && b > 0 && a > max - b) || (a < 0 && b < 0 && a < -max - b))
                return sclError::overflow;
            out = a + b;
            return 0;
        case minus:
            if ((a > 0 && b < 0 && a > max + b) || (a < 0 && b > 0 && a < b - max))
                return sclError::overflow;
            out = a - b;
            return 0;
        case times:
            if (std::fabs(a) > 1 && std::fabs(b) > 1 && std::fabs(a) > std::fabs(max / b))
                return sclError::overflow;
            out = a * b;
            return 0;
        default: return quotientOrPower(code, a, b, out);
        }
    }
    static int32_t quotientOrPower(int32_t code, double a, double b, double& out);
    static bool compareNumbers(int32_t code, double a, double b)
    {
        double x = roundToValuePrecision(a);
        double y = roundToValuePrecision(b);
        switch (code) {
        case equal: return x == y;
        case notEqual: return x != y;
        case greater: return x > y;
        case less: return x < y;
        case greaterOrEqual: return x >= y;
        default: return x <= y;
        }
    }
    static uint32_t bitwiseResult(int32_t code, uint32_t x, uint32_t y);
    static int32_t truthResult(int32_t code, int32_t a, int32_t b, int32_t& out);

    const int32_t code;
    const int32_t priority;
};

// "+" and "-": also signs where a value is expected.
class sclSignOperator : public sclBinaryOperator {
public:
    using sclBinaryOperator::sclBinaryOperator;
    // 49 where no sign is allowed; otherwise an operand at level 6 that must be a number.
    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    // A signed exponent: the sign takes the power's operand only (2 ^ -1 * 4 is 2), which
    // may not start with another sign.
    sclKeyword* parseExponent(sclTask& task, sclValue& value) override;
    [[noreturn]] void generateStatementTermError(sclTask& task) override; // 51

private:
    sclKeyword* readSigned(sclTask& task, sclValue& value, int32_t operandLevel);
};

// "(" and NOT: read their operand at their own level.
class sclPrefixOperator : public sclOperand {
public:
    constexpr sclPrefixOperator(int32_t code, int32_t level) : code(code), level(level) {}

    sclKeyword* parseValue(sclTask& task, sclValue& value, bool signAllowed) override;
    sclKeyword* parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted) override;
    // 2 when an assignment is wanted, else 73.
    [[noreturn]] void generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted) override;

    const int32_t code;
    const int32_t level;
};
