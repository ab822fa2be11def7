/*
 * Evaluates the script's operators while the text is read, with no syntax tree. A binary operator
 * gets the value on its left, has the next keyword read the right operand at the operator's own
 * priority, stores the result in the left value and answers the keyword at which that operand
 * ended. Signs and prefix operators read their operand in the same manner. Each saves its own
 * position before reading on, because tokenStart moves with every token and errors must point at
 * the operator.
 */
#include "script/sclOperator.h"

#include <cfloat>
#include <cmath>

#include "script/sclTask.h"
#include "script/sclTokens.h"

sclKeyword* sclBinaryOperator::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)value;
    (void)signAllowed;
    task.raise(sclError::misplacedBinaryOperator);
}

sclKeyword* sclBinaryOperator::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)reference;
    task.raise(arrayWanted ? sclError::arrayNameExpected : sclError::variableNameExpected);
}

// Tells whether this operator still belongs to an operand being read at the given level. Equal
// priority ends the operand, so 8 - 3 - 2 is (8 - 3) - 2 = 3, except for comparisons and powers,
// which group from the right: 2 ^ 3 ^ 2 is 2 ^ 9 = 512.
bool sclBinaryOperator::continuesExpression(int32_t level) const
{
    return level < priority || (level == priority && (priority == comparisonPriority || priority == powerPriority));
}

sclKeyword* sclBinaryOperator::evaluateBinaryOperator(sclTask& task, sclValue& value)
{
    const char* position = sclRunStateOf(task, interpreterKey()).tokenStart;
    sclValue right;
    sclKeyword* next = task.parseKeyword(sclNameToken::variable)->parseExpression(task, right, priority);
    // No kind is converted to another. The operations below rely on this and look at one side's
    // kind only.
    if (value.kindOf() != right.kindOf())
        sclTask::raiseAt(position, sclError::typeMismatch);
    switch (value.kindOf()) {
    case sclValue::stringKind: performStringOperation(value, right, position); break;
    case sclValue::numberKind: performNumericalOperation(value, right, position); break;
    default: performBooleanOperation(value, right, position); break;
    }
    return next;
}

void sclBinaryOperator::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    task.raise(assignmentWanted ? sclError::assignmentOperatorExpected
               : arrayWanted    ? sclError::expressionIsNotAnArray
                                : sclError::expressionIsNotAVariable);
}

void sclBinaryOperator::generateStatementTermError(sclTask& task) { task.raise(sclError::misplacedBinaryOperator); }

void sclBinaryOperator::performStringOperation(sclValue& left, sclValue& right, const char* position) const
{
    gstr a, b;
    left.getString(a);
    right.getString(b);
    if (code == plus) {
        // The sum is made in 64 bits, as two int32_t lengths could overflow, and it is checked
        // before the append so that an overlong text is never built.
        sclTask::checkTextLength(static_cast<int64_t>(a.length) + b.length, position);
        a.append(b);
        left.adoptString(a);
        return;
    }
    // Relies on the six comparison codes being consecutive, from equal to lessOrEqual. The switch
    // below takes whatever remains in its default as lessOrEqual.
    if (code < equal || code > lessOrEqual)
        sclTask::raiseAt(position, sclError::typeMismatch);
    int c = a.compare(b);
    bool r = false;
    switch (code) {
    case equal: r = c == 0; break;
    case notEqual: r = c != 0; break;
    case greater: r = c > 0; break;
    case less: r = c < 0; break;
    case greaterOrEqual: r = c >= 0; break;
    default: r = c <= 0; break;
    }
    left.setBoolean(r ? 1 : 0);
}

namespace {

// A power with an integral exponent is multiplied out, so that 2 ^ 3 is exactly 8.
bool integralPower(double base, double exponent, double& out)
{
    // The limit also keeps the conversion to uint32_t below in range; larger exponents go through
    // the logarithm in quotientOrPower.
    if (exponent != std::floor(exponent) || std::fabs(exponent) > 1024)
        return false;
    double result = 1;
    double factor = base;
    uint32_t n = static_cast<uint32_t>(std::fabs(exponent));
    // Square and multiply, one round per binary digit of n. For 2 ^ 10 the factor runs through 2,
    // 4, 16 and 256, and the set bits of 1010 pick 4 and 256, which gives 1024.
    while (n) {
        if (n & 1)
            result *= factor;
        n >>= 1;
        if (n)
            factor *= factor;
    }
    // The reciprocal is taken last, so 10 ^ -400 has an infinite product and becomes 0 instead of
    // an overflow.
    out = exponent < 0 ? 1 / result : result;
    return true;
}

}

// Answers 0 with the result in out, or a script error code with out left as it was; the caller
// knows the position and raises the error.
int32_t sclBinaryOperator::quotientOrPower(int32_t code, double a, double b, double& out)
{
    const double max = DBL_MAX;
    switch (code) {
    case divide:
        if (b == 0)
            return sclError::divisionByZero;
        // Tests before dividing: for 1e200 / 1e-200, max * b is about 1.8e108, less than a, so the
        // quotient would not fit. With b below 1 in magnitude the product itself cannot overflow.
        if (std::fabs(a) > 1 && std::fabs(b) < 1 && std::fabs(a) > std::fabs(max * b))
            return sclError::overflow;
        out = a / b;
        return 0;
    case power: {
        // Comes before the test of a, so that 0 ^ 0 is 1, whereas 0 ^ -1 is a division by zero.
        if (b == 0) {
            out = 1;
            return 0;
        }
        if (b == 1) {
            out = a;
            return 0;
        }
        if (a == 0) {
            if (b < 0)
                return sclError::divisionByZero;
            out = 0;
            return 0;
        }
        bool negative = false;
        if (a < 0) {
            // A negative base needs a whole exponent, and b is rounded before that test.
            b = roundToValuePrecision(b);
            if (b != std::floor(b))
                return sclError::illegalValue;
            // An odd exponent keeps the minus sign: (-2) ^ 3 is worked out as 2 ^ 3 = 8 and then
            // negated. For -3 fmod gives -1, which is why the test is against zero and not for 1.
            negative = std::fmod(b, 2) != 0;
            a = -a;
        }
        double magnitude = 0;
        // The logarithm needs a positive a; zero was answered above and a negative base has had
        // its sign removed.
        if (!integralPower(a, b, magnitude))
            magnitude = std::exp(std::log(a) * b);
        if (std::isinf(magnitude))
            return sclError::overflow;
        out = negative ? -magnitude : magnitude;
        return 0;
    }
    default: return sclError::typeMismatch;
    }
}

// Any code other than the first two counts as exclusive or, so callers must pass one of the three.
// For 6 and 3 the results are 7 (or), 2 (and) and 5 (exclusive or).
uint32_t sclBinaryOperator::bitwiseResult(int32_t code, uint32_t x, uint32_t y)
{
    return code == orOperator ? (x | y) : code == andOperator ? (x & y) : (x ^ y);
}

// The last two comparisons take the truth values as numbers, so both sides must use the same
// number for true; the operators here store 1.
int32_t sclBinaryOperator::truthResult(int32_t code, int32_t a, int32_t b, int32_t& out)
{
    switch (code) {
    case orOperator: out = a != 0 || b != 0; return 0;
    case andOperator: out = a != 0 && b != 0; return 0;
    case xorOperator:
    case notEqual: out = a != b; return 0;
    case equal: out = a == b; return 0;
    default: return sclError::typeMismatch;
    }
}

void sclBinaryOperator::performNumericalOperation(sclValue& left, sclValue& right, const char* position) const
{
    switch (code) {
    case orOperator:
    case andOperator:
    case xorOperator: {
        uint32_t x = 0, y = 0;
        if (!left.getUnsigned(x) || !right.getUnsigned(y))
            sclTask::raiseAt(position, sclError::illegalValue);
        left.setNumber(bitwiseResult(code, x, y));
        return;
    }
    case equal:
    case notEqual:
    case greater:
    case less:
    case greaterOrEqual:
    case lessOrEqual: left.setBoolean(compareNumbers(code, left.number, right.number) ? 1 : 0); return;
    default: {
        double out = 0;
        if (int32_t error = numberResult(code, left.number, right.number, out))
            sclTask::raiseAt(position, error);
        left.setNumber(out);
        return;
    }
    }
}

void sclBinaryOperator::performBooleanOperation(sclValue& left, sclValue& right, const char* position) const
{
    int32_t r = 0;
    if (int32_t error = truthResult(code, left.truth, right.truth, r))
        sclTask::raiseAt(position, error);
    left.setBoolean(r);
}

// Reads the operand at the level of sums, so that stronger operators go first: -2 ^ 2 is -(2 ^ 2)
// = -4, but -2 + 3 is 1.
sclKeyword* sclSignOperator::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    if (!signAllowed)
        task.raise(sclError::misplacedSign);
    return readSigned(task, value, sumPriority);
}

sclKeyword* sclSignOperator::parseExponent(sclTask& task, sclValue& value) { return readSigned(task, value, powerPriority); }

sclKeyword* sclSignOperator::readSigned(sclTask& task, sclValue& value, int32_t operandLevel)
{
    const char* position = sclRunStateOf(task, interpreterKey()).tokenStart;
    sclKeyword* next = task.parseKeyword(sclNameToken::variable)->parseOperand(task, value, operandLevel, false);
    // Checked for a plus sign as well, though that leaves the number unchanged.
    if (value.kindOf() != sclValue::numberKind)
        sclTask::raiseAt(position, sclError::typeMismatch);
    if (code == minus)
        value.setNumber(-value.number);
    return next;
}

void sclSignOperator::generateStatementTermError(sclTask& task) { task.raise(sclError::misplacedValue); }

// Serves both NOT and the opening parenthesis. NOT answers the keyword that ended its operand; a
// parenthesis must find the closing one there, and then reads one keyword further for its caller.
sclKeyword* sclPrefixOperator::parseValue(sclTask& task, sclValue& value, bool signAllowed)
{
    (void)signAllowed;
    const char* position = sclRunStateOf(task, interpreterKey()).tokenStart;
    sclKeyword* next = task.parseKeyword(sclNameToken::variable)->parseExpression(task, value, level);
    if (code == sclBinaryOperator::notOperator) {
        int32_t truth = 0;
        if (!value.getBoolean(truth))
            sclTask::raiseAt(position, sclError::typeMismatch);
        value.setBoolean(truth == 0 ? 1 : 0);
        return next;
    }
    // Tokens are shared objects, so comparing addresses is enough. The error points at the opening
    // parenthesis.
    if (next != &sclTokens().closeParenthesis)
        sclTask::raiseAt(position, sclError::unmatchedLeftParenthesis);
    return task.parseKeyword(sclNameToken::unknown);
}

sclKeyword* sclPrefixOperator::parseReference(sclTask& task, sclVariableReference& reference, bool arrayWanted)
{
    (void)reference;
    task.raise(arrayWanted ? sclError::arrayNameExpected : sclError::variableNameExpected);
}

void sclPrefixOperator::generateReferenceTermError(sclTask& task, bool assignmentWanted, bool arrayWanted)
{
    (void)arrayWanted;
    task.raise(assignmentWanted ? sclError::assignmentOperatorExpected : sclError::syntaxError);
}
